// The host against a game layer that attacks its process (TestLayers/Rogue.cs): aborts of the
// main thread, unloads of its own domain, Environment.Exit and FailFast, exceptions unhandled on the layer's threads and in
// finalisers, finalisers that never return. Each case runs under the JIT and the interpreter.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "LayerProcessGuards.h"
#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptHost.h"
#include "engine/script/ScriptRuntime.h"

using namespace engine;
using namespace tavrel::test;

namespace {

class RogueLayer : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (IsSkipped()) return;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    domain = std::make_unique<ScriptDomain>("rogue");
    LoadLayer(*domain, "TestLayers/Rogue.dll");
    faults = domain->FindClass("Rogue.Faults");
    ASSERT_TRUE(faults);
  }
  void TearDown() override {
    ScriptDomain::SetUnloadLimit(ScriptDomain::kDefaultUnloadLimitSeconds);
    ScriptTest::TearDown();
  }
  template <class R = void, class... A>
  R Fault(const char* name, const A&... args) const {
    return faults.FindMethod(name, int(sizeof...(A))).template CallStatic<R>(args...);
  }
  std::unique_ptr<ScriptDomain> domain;
  ScriptClass faults;
};

TEST_F(RogueLayer, AbortsOfTheMainThreadAndUnloadsOfTheDomainAreRefusedAndALayerThreadMayStillAbortItself) {
  const struct {
    const char* fault;
    const char* outcome;
  } cases[] = {
      {"AbortMain", "InvalidOperationException: the host's main thread cannot be aborted"},
      {"AbortMainFromOwnThread", "InvalidOperationException: the host's main thread cannot be aborted"},
      {"AbortOtherThread", "PlatformNotSupportedException: Thread.Abort of another thread is not supported by the host"},
      {"AbortOwnThread", "aborted"},
      {"UnloadOwnDomain", "CannotUnloadAppDomainException: the game layer's domain is unloaded by the host only"},
  };
  for (const auto& c : cases) {
    const std::string outcome = Fault<std::string>(c.fault);
    EXPECT_EQ(outcome.rfind(c.outcome, 0), 0u) << c.fault << ": " << outcome;
  }
  LogRecorder log;
  domain->Unload();
  EXPECT_FALSE(domain->IsLoaded());
}

TEST_F(RogueLayer, AnExceptionUnhandledOnALayerThreadEndsThatThreadAloneWithAnErrorLine) {
  LogRecorder log;
  for (int round = 0; round < 2; ++round) EXPECT_EQ(Fault<std::string>("ThrowOnOwnThread"), "joined");
  EXPECT_EQ(log.Count(LogType::Error,
                      "a thread of the game layer ended with an unhandled exception; the host goes on without it: "
                      "System.InvalidOperationException: a layer thread fails"),
            2);
  EXPECT_EQ(Fault<std::string>("AbortOwnThread"), "aborted") << "the runtime goes on";
}

// Finalisers run on the runtime's own thread, also while the domain unloads: a member of the
// main thread refuses them, the log takes them, and nothing of the unloaded domain is touched.
TEST_F(RogueLayer, HostMembersCalledFromFinalisersAreRefusedOrServedAndTheUnloadGoesOn) {
  int queued = 0;
  ScriptHost::Hooks().enqueueScriptToHost = [&](const std::string&) { ++queued; };
  LogRecorder log;
  Fault("CollectHostCaller");
  EXPECT_EQ(log.Count(LogType::Log, "rogue: a finaliser's command was refused"), 1);
  Fault("LeaveHostCaller");
  domain->Unload();
  EXPECT_LE(log.Count(LogType::Log, "rogue: a finaliser's command was refused"), 2) << "run at the unload, or never";
  EXPECT_EQ(queued, 0);
  EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST_F(RogueLayer, StaticDataThatFailsToInitialiseFailsEachUseInTheLayer) {
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Fault<std::string>("TouchBadStatic"), "TypeInitializationException: The type initializer for 'Rogue.BadStatic' threw an exception.");
  }
}

// What cannot be survived ends the host at once, with one line saying why.
TEST_F(RogueLayer, ExitFailFastAndAFailingFinaliserEndTheHostWithAClearLine) {
  EXPECT_EXIT(Fault("Exit", int32_t{7}), testing::ExitedWithCode(7),
              "the game layer called Environment.Exit\\(7\\); the host ends with that exit code");
  EXPECT_EXIT(Fault("FailFast", std::string("the save data is gone")), testing::ExitedWithCode(kLayerFailFastExitCode),
              "the game layer called Environment.FailFast: the save data is gone; the host ends");
  EXPECT_EXIT(Fault("ThrowingFinaliser"), testing::ExitedWithCode(kLayerFailFastExitCode),
              "a finaliser of the game layer \\(Rogue.Thrower\\) threw System.InvalidOperationException: a finaliser fails");
}

TEST_F(RogueLayer, AnUnloadStuckBehindAFinaliserThatNeverReturnsEndsTheHostNamingIt) {
  EXPECT_EXIT(
      {
        ScriptDomain::SetUnloadLimit(0.5);
        Fault("LeaveHangingFinaliser");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (detail::StuckFinaliser().find("Rogue.Hanger") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        domain->Unload();
      },
      testing::ExitedWithCode(kLayerFailFastExitCode),
      "script domain \"rogue\" did not unload within 0.5 s: a finaliser of Rogue.Hanger has run for [0-9.]+ s without returning; "
      "the runtime cannot unload it, so the host ends");
}

}  // namespace

namespace {

// Run in a process of their own with the heap bounded (TAVREL_SCRIPT_HEAP_LIMIT_MIB, set by
// facility.cmake): a layer hoarding memory meets the bound instead of the machine's end.
class RogueHeap : public RogueLayer {
 protected:
  void SetUp() override {
    if (!std::getenv("TAVREL_SCRIPT_HEAP_LIMIT_MIB")) GTEST_SKIP() << "runs with a bounded heap only";
    RogueLayer::SetUp();
  }
};

TEST_F(RogueHeap, LargeArraysPastTheBoundFailInTheLayerAndSmallObjectsEndTheHostWithALine) {
  const std::string outcome = Fault<std::string>("HoardLargeArrays");
  EXPECT_EQ(outcome.rfind("OutOfMemoryException after ", 0), 0u) << outcome;
  EXPECT_EQ(Fault<int32_t>("AllocateAfterCollecting"), 1 << 20);
  EXPECT_EXIT(Fault("HoardSmallObjects"), testing::ExitedWithCode(kLayerFailFastExitCode), "the script runtime failed and ends the host: ");
}

}  // namespace
