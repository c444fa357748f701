// The host API's native members: every one resolves to its table entry, the layer's calls
// reach the host's hooks and the log, and host failures reach the layer as exceptions.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <memory>
#include <set>

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>

#include "InternalCalls.h"
#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "engine/MainThread.h"
#include "engine/script/NativeMembers.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptHost.h"

using namespace engine;
using namespace tavrel::test;

namespace {

class NativeMembersTest : public ScriptTest {};

TEST_F(NativeMembersTest, EveryEngineMemberOfTheHostApiIsDeclaredAndResolvesToItsTableEntry) {
  // The domain's name is only a label for this test. The host API is loaded into it without any
  // game layer.
  ScriptDomain domain("hostapi");
  LoadHostApi(domain);
  // Debug serves only as a way into its assembly: the image of any class declared there lists the
  // same internal calls.
  MonoImage* image = mono_class_get_image(domain.FindClass("Engine.Debug").Raw());
  std::map<std::string, const void*> table;
  for (const NativeMember& m : NativeMembers::All()) {
    // emplace reports false in second when the name is already a key, so a name listed twice fails
    // here instead of hiding behind the first entry.
    EXPECT_TRUE(table.emplace(m.InternalCallName(), m.function).second) << "twice: " << m.InternalCallName();
  }
  std::set<std::string> declared;
  for (const auto& [name, method] : DeclaredInternalCalls(image)) {
    declared.insert(name);
    // The host's sections are not in this program's table; the host's tests check them.
    const auto entry = table.find(name);
    if (entry == table.end()) continue;
    // Asks Mono itself which function it would run for the managed declaration, so a member
    // registered under a wrong class or name shows up as a different or null address.
    EXPECT_EQ(mono_lookup_internal_call(method), entry->second) << name;
  }
  // The loop above starts from the managed declarations and passes over names the table lacks.
  // This one goes the other way and catches a table entry that no managed code could call.
  for (const auto& [name, fn] : table) EXPECT_TRUE(declared.count(name)) << name << " has no managed declaration";
}

void NotAMember() {}

// Adding a section: an entry already in the table is skipped, and a name another function has
// is refused, leaving the table as it was.
TEST_F(NativeMembersTest, ASectionAddsOnlyNewNamesAndRefusesANameAnotherFunctionHas) {
  const size_t before = NativeMembers::All().size();
  // At least two entries are needed for first and last to be different members below.
  ASSERT_GT(before, 1u);
  const NativeMember first = NativeMembers::All().front(), last = NativeMembers::All().back();
  // Both entries are already present and are handed over in reverse order, so an unchanged size
  // shows that they are matched by content and not by position.
  NativeMembers::AddSection({last, first});
  EXPECT_EQ(NativeMembers::All().size(), before);
  // The copy keeps the name of the last entry and changes only its function, which makes the clash
  // of names the sole reason for the refusal.
  NativeMember taken = last;
  taken.function = reinterpret_cast<const void*>(&NotAMember);
  EXPECT_THROW(NativeMembers::AddSection({taken}), std::logic_error);
  EXPECT_EQ(NativeMembers::All().size(), before);
  EXPECT_EQ(NativeMembers::All().back().function, last.function);
}

TEST_F(NativeMembersTest, LayerCallsReachTheHostsHooksInOrder) {
  std::vector<std::string> events;
  ScriptHostHooks& hooks = ScriptHost::Hooks();
  hooks.enqueueScriptToHost = [&](const std::string& c) { events.push_back("queue " + c); };
  hooks.addPreLoadFile = [&](const std::string& f) { events.push_back("add " + f); };
  hooks.preLoadFile = [&](const std::string& f, float p) { events.push_back("file " + f + " " + std::to_string(p)); };
  hooks.preLoadP = [&](int32_t n) { events.push_back("count " + std::to_string(n)); };
  hooks.handleAc = [&] { events.push_back("close"); };
  // Reports how many events were recorded so far, so the number the layer reads back can be
  // checked against the list.
  hooks.scriptToHostCount = [&] { return static_cast<int32_t>(events.size()); };

  const LoadedLayer layer("TestLayers/SendsCommands.dll");
  layer.Call("Start");
  layer.Call("HandleCMD", "TelePhone");
  // The list has eight entries, the last of them the echo of HandleCMD's argument. The 0.5 reads
  // as 0.500000 because std::to_string prints six decimals.
  EXPECT_EQ(events, (std::vector<std::string>{"queue OnPostProcess", "queue OffPostProcess ", "add Sounds/punch.bank",
                                              "file Sounds/punch.bank 0.500000", "count 1", "count 2", "close",
                                              "queue echo:TelePhone"}));
  EXPECT_EQ(layer.Call<int32_t>("QueuedCount"), 8);
  // The layer catches a failure for each null text and returns the parameter names. The size check
  // after it shows that none of these calls got as far as a hook.
  EXPECT_EQ(layer.Call<std::string>("NullTextsCatching"), "command,name,name");
  EXPECT_EQ(events.size(), 8u);
}

// No hook is assigned here, so a call has to cope with an empty std::function, which would throw
// std::bad_function_call if it were invoked.
TEST_F(NativeMembersTest, EmptyHooksDoNothing) {
  const LoadedLayer layer("TestLayers/SendsCommands.dll");
  EXPECT_NO_THROW(layer.Call("Start"));
  EXPECT_EQ(layer.Call<int32_t>("QueuedCount"), 0);
  EXPECT_EQ(layer.Call<std::string>("CallCloseActionCatching"), "no failure");
}

TEST_F(NativeMembersTest, AHostEntryPointRefusingTheThreadReachesTheLayerAsInvalidOperation) {
  // A member that calls a main-thread entry point of the host from a thread it was not made on.
  ScriptHost::Hooks().handleAc = [] {
    // The check is built on the async thread, and get() waits until it exists. Require then runs
    // on the test's own thread, which is not the one the check was made on.
    const auto check = std::async(std::launch::async, [] { return std::make_unique<MainThreadCheck>(); }).get();
    check->Require("Bridge.Operation");
  };
  const LoadedLayer layer("TestLayers/SendsCommands.dll");
  // This kind of host failure arrives as InvalidOperationException, while the std::runtime_error
  // in the next test arrives as plain System.Exception.
  EXPECT_EQ(layer.Call<std::string>("CallCloseActionCatching"),
            "System.InvalidOperationException: Bridge.Operation may be called from the main thread only; it was called from "
            "another thread and did nothing");
}

TEST_F(NativeMembersTest, HostFailureReachesTheLayerAsAnExceptionAndTheHostGoesOn) {
  int calls = 0;
  ScriptHost::Hooks().handleAc = [&] {
    ++calls;
    throw std::runtime_error("update screen is gone");
  };
  const LoadedLayer layer("TestLayers/SendsCommands.dll");
  // Three rounds show that a failure leaves the hook reachable: each call gets to the host again
  // and brings back the same message.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(layer.Call<std::string>("CallCloseActionCatching"), "System.Exception: update screen is gone");
  EXPECT_EQ(calls, 3);
  // Uncaught in the layer, it comes back to the native caller.
  try {
    layer.Call("Start");
    // Reached only when Start returns normally, which would mean the hook's failure was lost on
    // its way through the layer.
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.ManagedMessage(), "update screen is gone");
  }
}

TEST_F(NativeMembersTest, LayerLogReachesTheEngineLogWithManagedTraces) {
  LogRecorder log;
  // The layer is a temporary and is gone at the end of this statement, so the entries are read
  // after its domain has been released.
  LoadedLayer("TestLayers/SendsCommands.dll").Call("LogEveryKind");
  std::vector<LogRecorder::Entry> entries;
  // Messages about the script runtime itself are left out, because the checks below rely on the
  // position of each entry.
  for (const auto& e : log.Entries())
    if (e.message.find("script runtime") == std::string::npos) entries.push_back(e);
  // Has to be an ASSERT, since the lines below index the vector up to 3.
  ASSERT_EQ(entries.size(), 4u);
  const auto source = ScriptSourcePath("TestLayers/SendsCommands.cs");
  EXPECT_EQ(entries[0].type, LogType::Log);
  EXPECT_EQ(entries[0].message, "拳击 info");
  EXPECT_EQ(entries[1].type, LogType::Warning);
  EXPECT_EQ(entries[1].message, "a warning");
  EXPECT_EQ(entries[2].type, LogType::Error);
  EXPECT_EQ(entries[2].message, "an error");
  // The expected line number is looked up in the script source by its marker text, so editing the
  // script does not break the test as long as the marker stays on the logging line.
  EXPECT_NE(entries[2].stackTrace.find("SendsCommands.cs:" + std::to_string(LineOf(source, "the error line"))), std::string::npos)
      << entries[2].stackTrace;
  // The trace should begin at the layer's code and not show the logging method that was called.
  EXPECT_EQ(entries[2].stackTrace.find("Engine.Debug.LogError"), std::string::npos) << entries[2].stackTrace;
  EXPECT_EQ(entries[3].type, LogType::Exception);
  EXPECT_EQ(entries[3].message, "System.FormatException: bad punch data");
  EXPECT_NE(entries[3].stackTrace.find("SendsCommands.cs:" + std::to_string(LineOf(source, "the exception line"))),
            std::string::npos)
      << entries[3].stackTrace;
}

TEST_F(NativeMembersTest, UnknownLogTypeIsRefusedWithAClearMessage) {
  LogRecorder log;
  ScriptDomain domain("hostapi");
  LoadHostApi(domain);
  // Calls the three-parameter method directly, which lets the test pass a number that stands for
  // no log type.
  const ScriptMethod write = domain.FindClass("Engine.Debug").FindMethod("WriteLog", 3);
  try {
    write.CallStatic(9, "lost", "");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.ManagedType(), "System.Exception");
    EXPECT_EQ(e.ManagedMessage(), "Debug: unknown log type 9");
  }
  EXPECT_FALSE(log.Contains("lost"));
  // The same method with a valid type does write, so the refusal above came from the 9 and not
  // from the way the call was made.
  write.CallStatic(static_cast<int32_t>(LogType::Warning), "kept", "");
  EXPECT_EQ(log.Count(LogType::Warning, "kept"), 1);
}

}  // namespace
