// The script facility against a hostile game layer (TestLayers/Hostile.cs): failure texts that
// run none of the layer's overrides, texts with NULs and lone surrogates in both directions,
// host members called from the layer's own threads or with nulls, and the bounded command
// queue. Each case runs under the JIT and under the interpreter.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include "DomainState.h"
#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptHost.h"
#include "engine/script/ScriptRuntime.h"
#include "engine/script/ScriptWatchdog.h"

using namespace engine;
using namespace tavrel::test;

namespace {

// Gives each test a domain of its own with the hostile layer loaded, and calls the static methods
// of Hostile.Faults through Fault.
class HostileLayer : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (IsSkipped()) return;
    domain = std::make_unique<ScriptDomain>("hostile");
    LoadLayer(*domain, "TestLayers/Hostile.dll");
    faults = domain->FindClass("Hostile.Faults");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use faults
    // without checking it.
    ASSERT_TRUE(faults);
  }
  template <class R = void, class... A>
  R Fault(const char* name, const A&... args) const {
    // The method is chosen by its name and the number of arguments, so two overloads with equally
    // many parameters could not be told apart here. A managed exception comes out as a
    // ScriptError.
    return faults.FindMethod(name, int(sizeof...(A))).template CallStatic<R>(args...);
  }
  std::unique_ptr<ScriptDomain> domain;
  ScriptClass faults;
};

TEST_F(HostileLayer, FailureTextIsBuiltWithoutTheExceptionsOverrides) {
  // Its ToString, Message and StackTrace all loop for ever.
  try {
    Fault("ThrowSelfish");
    // FAIL returns from the test and throws nothing, so it cannot end up in the catch below.
    FAIL() << "no failure";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.ManagedType(), "Hostile.SelfishException");
    // The expected text is that of the stored field; reading the Message property would never
    // return.
    EXPECT_EQ(e.ManagedMessage(), "selfish message field");
    EXPECT_NE(e.ManagedStackTrace().find("Hostile.Faults.ThrowSelfish"), std::string::npos) << e.ManagedStackTrace();
    // rfind with position 0 is a test for the start of the text: type, colon, message and a line
    // break, with the trace after them.
    EXPECT_EQ(std::string(e.what()).rfind("Hostile.SelfishException: selfish message field\n", 0), 0u) << e.what();
  }
  try {
    Fault("ThrowNested");
    FAIL() << "no failure";
  } catch (const ScriptError& e) {
    const std::string text = e.what();
    // The first line names the outer exception and then its cause, while the traces below follow
    // the other way round.
    EXPECT_EQ(text.rfind("System.InvalidOperationException: outer failure ---> System.FormatException: inner cause\n", 0), 0u) << text;
    // The marker line parts the two traces. ThrowNested must be found on both sides of it, since
    // both exceptions passed through that method.
    const size_t inner = text.find("--- End of inner exception stack trace ---");
    ASSERT_NE(inner, std::string::npos) << text;
    EXPECT_LT(text.find("Hostile.Faults.ThrowNested"), inner) << "the inner trace comes first";
    EXPECT_NE(text.find("Hostile.Faults.ThrowNested", inner), std::string::npos) << "then the outer one";
  }
}

TEST_F(HostileLayer, TextsCrossByTheirLengthAndATextWithoutAFormIsRefused) {
  // The length is given because a plain literal would end at the NUL: 13 letters, the NUL and 4
  // letters make 18.
  const std::string withNul("OnPostProcess\0tail", 18);
  const struct {
    std::string text;
    // Managed strings count UTF-16 units and not bytes, so the two Chinese characters have length
    // 2 though they take six bytes in UTF-8.
    int managedLength;
  } roundTrips[] = {
      {withNul, 18},
      {std::string("\0", 1), 1},
      {"拳击", 2},
      {"\xF0\x9F\xA5\x8A", 2},  // one character outside the basic plane: a surrogate pair
      {"", 0},
  };
  for (const auto& c : roundTrips) {
    EXPECT_EQ(Fault<int32_t>("LengthOf", c.text), c.managedLength) << c.text;
    // Comparing std::string values covers the bytes after a NUL too, so a text cut short on either
    // way would show.
    EXPECT_EQ(Fault<std::string>("Echo", c.text), c.text);
  }
  // Index 13 is the place right after the 13 letters of the name, where the NUL has to be.
  EXPECT_EQ(Fault<int32_t>("CodeAt", withNul, 13), 0);

  try {
    Fault<std::string>("LoneSurrogate");
    FAIL() << "a lone surrogate arrived as a text";
  } catch (const TextConversionError& e) {
    EXPECT_NE(std::string(e.what()).find("lone surrogate (U+D800) at character 2"), std::string::npos) << e.what();
  }
  // Each text breaks UTF-8 in its own way: a byte that never occurs, a sequence cut short, an
  // encoded surrogate, an overlong form and a value above U+10FFFF.
  for (const char* broken : {"\xFF", "ab\xC3", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"}) {
    EXPECT_THROW(Fault<int32_t>("LengthOf", std::string(broken)), TextConversionError) << "not UTF-8: " << testing::PrintToString(broken);
  }

  // Into the host: the NUL stays, so the command is not "OnPostProcess".
  std::vector<std::string> queued;
  // The hook runs during the Fault call, so queued can be checked as soon as the call returns.
  ScriptHost::Hooks().enqueueScriptToHost = [&](const std::string& c) { queued.push_back(c); };
  Fault("EnqueueNulCommand");
  EXPECT_EQ(queued, std::vector<std::string>{withNul});
  // The layer catches the refusal itself and returns the name of the exception type, so no
  // ScriptError arrives here.
  EXPECT_EQ(Fault<std::string>("EnqueueLoneSurrogate"), "ArgumentException");
  EXPECT_EQ(queued.size(), 1u) << "the refused text reached nothing";
}

TEST_F(HostileLayer, CommandQueueTakesBoundedCommandsUpToItsLimit) {
  std::vector<std::string> queued;
  ScriptHost::Hooks().enqueueScriptToHost = [&](const std::string& c) { queued.push_back(c); };
  // The limit is judged by what this hook reports, so it must give the size of the queue that the
  // other hook fills.
  ScriptHost::Hooks().scriptToHostCount = [&] { return static_cast<int32_t>(queued.size()); };
  EXPECT_EQ(Fault<std::string>("EnqueueOfLength", int32_t{ScriptHost::kMaxCommandLength}), "ok");
  // One character over the limit is refused, which fixes the limit itself as the last length that
  // is taken.
  EXPECT_EQ(Fault<std::string>("EnqueueOfLength", int32_t{ScriptHost::kMaxCommandLength + 1}), "Exception");
  EXPECT_EQ(Fault<std::string>("EnqueueOfLength", int32_t{1'000'000}), "Exception");
  EXPECT_EQ(queued.size(), 1u);
  // The queue already holds the one accepted command, so one fewer than the limit fits before the
  // exception. The 5000 asked for has to stay above the limit for the queue to fill up.
  EXPECT_EQ(Fault<std::string>("FillQueue", int32_t{5000}), std::to_string(ScriptHost::kMaxQueuedCommands - 1) + " Exception");
  EXPECT_EQ(queued.size(), static_cast<size_t>(ScriptHost::kMaxQueuedCommands));
  // Emptying the vector plays the part of the host taking its commands, and the next count is 0
  // again.
  queued.clear();
  EXPECT_EQ(Fault<std::string>("EnqueueOfLength", int32_t{3}), "ok") << "room again once the host took the commands";
}

TEST_F(HostileLayer, HostMembersFromTheLayersOwnThreadFailInTheLayerAndTouchNothing) {
  // All four hooks share this counter, so a single call that got through from the other thread
  // would show.
  int hookCalls = 0;
  ScriptHostHooks& hooks = ScriptHost::Hooks();
  hooks.enqueueScriptToHost = [&](const std::string&) { ++hookCalls; };
  hooks.preLoadP = [&](int32_t) { ++hookCalls; };
  // Even the reading hook counts its calls, since a refused read must not reach the host either.
  hooks.scriptToHostCount = [&] { return ++hookCalls; };
  hooks.handleAc = [&] { ++hookCalls; };
  LogRecorder log;
  // Queue, preload count, queue count, close action: refused; the log and plain math: fine.
  EXPECT_EQ(Fault<std::string>("HostCallsFromOwnThread"),
            "InvalidOperationException,InvalidOperationException,InvalidOperationException,InvalidOperationException,ok,ok");
  EXPECT_EQ(hookCalls, 0);
  // Logging is allowed from other threads, so this message has to arrive while the four host calls
  // above are refused.
  EXPECT_TRUE(log.Contains("hostile: logged from its own thread"));
}

TEST_F(HostileLayer, NullsReachingNativeMembersFailAsManagedExceptions) {
  int hookCalls = 0;
  ScriptHost::Hooks().enqueueScriptToHost = [&](const std::string&) { ++hookCalls; };
  ScriptHost::Hooks().addPreLoadFile = [&](const std::string&) { ++hookCalls; };
  // The results come in the order of the calls. For the refused ones the parameter name in
  // brackets shows which argument was rejected.
  EXPECT_EQ(Fault<std::string>("NullsIntoNativeMembers"),
            "NativeEnqueue:ArgumentNullException(command),NativeAddPreLoadFile:ArgumentNullException(name),"
            "WriteLog:ArgumentNullException(message),Add:ok,Normalize:ok,Dot:ok")
      << "reflection hands value-type parameters a default value for null";
  // The exceptions alone would not show that the nulls stopped before the hooks; the counter does.
  EXPECT_EQ(hookCalls, 0);
}

}  // namespace

namespace {

// Runs `call` on this (the main) thread while another thread waits, for at most `limit`, until
// the log holds `awaited`, then sets the static field Hostile.Faults.Released of `domain`,
// through the runtime, so the call returns.
void ReleasedOnceLogged(const std::function<void()>& call, const ScriptDomain& domain, const ScriptClass& faults, const LogRecorder& log,
                        const std::string& awaited, std::chrono::seconds limit = std::chrono::seconds(30)) {
  // The main thread is held inside the call and cannot release itself, so a second thread has to
  // do it.
  std::thread helper([&] {
    // When the awaited text never comes, the call is still released at the deadline, so the test
    // fails and does not hang.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!log.Contains(awaited) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The facility is for the main thread only, so the helper goes to the runtime directly.
    MonoDomain* monoDomain = domain.State()->domain;
    // A native thread must be attached before it touches managed data, and it is detached again
    // before it ends.
    MonoThread* attached = mono_thread_attach(monoDomain);
    MonoClassField* field = mono_class_get_field_from_name(faults.Raw(), "Released");
    // A managed bool field takes one byte, and the runtime copies the value from the address it is
    // given.
    uint8_t released = 1;
    mono_field_static_set_value(mono_class_vtable(monoDomain, faults.Raw()), field, &released);
    mono_thread_detach(attached);
  });
  call();
  // The helper refers to the parameters and locals of this function, so it has to end before the
  // function returns.
  helper.join();
}

// Adds to the hostile layer the restoring of the report delay, which the tests shorten.
class Watchdog : public HostileLayer {
 protected:
  void TearDown() override {
    // The delay is static and would carry over into later tests, so it is put back even after a
    // failed one.
    ScriptWatchdog::SetReportAfter(ScriptWatchdog::kDefaultReportAfterSeconds);
    HostileLayer::TearDown();
  }
};

TEST_F(Watchdog, CallThatDoesNotReturnIsReportedOnceWithItsStackWhileItRuns) {
  LogRecorder log;
  // A short delay keeps the test quick. The call itself lasts until the report is logged, however
  // slow the machine is.
  ScriptWatchdog::SetReportAfter(0.2);
  ReleasedOnceLogged([&] { Fault("SpinUntilReleased"); }, *domain, faults, log, "without returning");
  std::vector<LogRecorder::Entry> reports;
  // The text that released the call also picks out the reports, so nothing but watchdog messages
  // should contain it.
  for (const auto& e : log.Entries())
    if (e.message.find("without returning") != std::string::npos) reports.push_back(e);
  ASSERT_EQ(reports.size(), 1u) << "one report per call";
  const LogRecorder::Entry& report = reports.front();
  EXPECT_EQ(report.type, LogType::Warning);
  EXPECT_NE(report.message.find("the managed call Hostile.Faults:SpinUntilReleased () has run for"), std::string::npos) << report.message;
  // Only the JIT report carries a managed stack with file and line; under the interpreter the
  // report says that the interpreter runs the call.
  if (ScriptRuntime::Current()->Execution() == ScriptExecution::Jit) {
    // The expected line is that of the method's declaration, found by its text, so the reported
    // stack position has to lie on it.
    const int line = LineOf(ScriptSourcePath("TestLayers/Hostile.cs"), "public static void SpinUntilReleased()");
    EXPECT_NE(report.message.find("  at Hostile.Faults:SpinUntilReleased () in "), std::string::npos) << report.message;
    EXPECT_NE(report.message.find("Hostile.cs:" + std::to_string(line)), std::string::npos) << report.message;
  } else {
    EXPECT_NE(report.message.find("the interpreter runs it"), std::string::npos) << report.message;
  }
  // The watchdog must have noticed that the call ended, and the next call shows that the domain
  // still works.
  EXPECT_FALSE(ScriptWatchdog::InCall());
  EXPECT_EQ(Fault<std::string>("Echo", std::string("after")), "after");
}

TEST_F(Watchdog, ShortCallsAreNotReported) {
  LogRecorder log;
  ScriptWatchdog::SetReportAfter(0.2);
  // The delay applies to each call by itself. However long the 2000 calls take together, no report
  // may come while each is short.
  for (int i = 0; i < 2000; ++i) Fault<int32_t>("LengthOf", std::string("short"));
  EXPECT_FALSE(log.Contains("without returning"));
}

}  // namespace

namespace {

// The JIT turns a stack overflow into a managed exception; the interpreter cannot, and the
// host ends the process with one clear line instead of the runtime's abort.
TEST_F(HostileLayer, StackOverflowIsAManagedExceptionUnderTheJitAndAClearEndUnderTheInterpreter) {
  if (ScriptRuntime::Current()->Execution() == ScriptExecution::Jit) {
    for (const char* fault : {"Overflow", "OverflowInlined"}) {
      try {
        Fault(fault);
        // ADD_FAILURE lets the loop go on, so the second kind of overflow is still tried when the
        // first one fails.
        ADD_FAILURE() << fault << ": no failure";
      } catch (const ScriptError& e) {
        EXPECT_EQ(e.ManagedType(), "System.StackOverflowException") << fault;
      }
    }
    // An exception of the right type is not enough: a later ordinary call must still work after
    // both overflows.
    EXPECT_EQ(Fault<std::string>("Echo", std::string("after")), "after") << "the runtime goes on";
    return;
  }
  // This style runs the test program anew for the child process and does not just fork, which
  // matters because the process already has other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Overflow recurses at run time; OverflowInlined overflows the interpreter's own compiler,
  // which inlines the method into itself while preparing the call.
  for (const char* fault : {"Overflow", "OverflowInlined"}) {
    // The call runs in a child process, so its end leaves this test running. The exit code tells
    // the host's own ending from an abort, and the text is searched for in what the child wrote to
    // stderr.
    EXPECT_EXIT(Fault(fault), testing::ExitedWithCode(kStackOverflowExitCode),
                "the game layer overflowed the stack; the interpreter cannot recover from it, so the host ends")
        << fault;
  }
}

}  // namespace
