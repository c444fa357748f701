// The host controller against a hostile game layer: frame phases that fail every frame, entry
// methods with the wrong types, a failing Start, counts that would wrap, commands with NULs,
// huge commands and exceptions whose overrides never return. Real runtime, published layers.
#include <gtest/gtest.h>

#include <limits>
#include <regex>

#include "HotFixTestSupport.h"
#include "TestSupport.h"
#include "engine/Log.h"
#include "host/HotFixMgr.h"
#include "device/HandleSDK.h"
#include "engine/GameObject.h"
#include "scheduling/CoroutineHelper.h"

using namespace tavrel::hosttest;
using engine::LogType;
using Tavrel::HotFixMgr;
using tavrel::test::LogRecorder;

namespace {

// The failure lines of one phase, and how many failures they stand for in all.
struct PhaseLines {
  int lines = 0;
  // Sum over those lines: a plain failure line stands for 1, a line that says "and 49 more times"
  // stands for 50.
  int64_t failures = 0;
};
// Turns throttled log lines back into a number of failures, so a test can tell a phase that was
// called every frame from one that was dropped after its first failure. Lines other than errors
// are skipped.
PhaseLines LinesOf(const LogRecorder& log, const std::string& phase) {
  PhaseLines out;
  // The count is in capture group 1. The phase goes into the pattern unescaped, so it must hold no
  // regex metacharacters.
  const std::regex more("^the game layer's " + phase + " failed \\(and ([0-9]+) more times since the last report\\)");
  for (const auto& e : log.Entries()) {
    // rfind with position 0 is a prefix test. It keeps phases apart: "UpdateA" does not match a
    // line about "FixUpdateA".
    if (e.type != LogType::Error || e.message.rfind("the game layer's " + phase + " failed", 0) != 0) continue;
    ++out.lines;
    std::smatch m;
    out.failures += 1 + (std::regex_search(e.message, m, more) ? std::stoll(m[1]) : 0);
  }
  return out;
}

class HostileHost : public testing::Test {
 protected:
  // Brings the host to the point where the layer's Start has been called, whether or not that
  // Start succeeded; tests check IsStarted themselves. The layer must be placed before Boot.
  void Start(const std::string& layer) {
    HostWorld::PlaceLayer(layer, w.PackageFolder());
    w.Boot();
    w.ContentIsCurrent();
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(w.StepUntil([&] { return log.Contains("调用开始"); }));
    w.Step(1);
  }
  HotFixMgr& Host() { return *w.Host(); }
  // Declared before the world, so it is built first and destroyed last and also records what the
  // host logs while it goes down.
  LogRecorder log;
  HostWorld w;
};

TEST_F(HostileHost, PhasesThatFailEveryFrameAreStillCalledButLoggedOnceASecond) {
  Start("Hostile");
  ASSERT_TRUE(Host().IsStarted());
  Host().HandleCMD("mode:throw");
  const int kFrames = 150;  // 3 s of 0.02 s frames, one physics step each
  w.Step(kFrames, 0.02);
  for (const char* phase : {"UpdateA", "UpdateB", "UpdateC", "FixUpdateA"}) {
    SCOPED_TRACE(phase);
    const PhaseLines p = LinesOf(log, phase);
    // Every call was made; each failure is counted by a later line, but for those of the last
    // second, which wait for the next one.
    EXPECT_LE(p.failures, kFrames);
    // A second holds 50 frames of 0.02 s, so at most 50 failures can still be unreported: at least
    // 100 of the 150 must show up in the lines.
    EXPECT_GT(p.failures, kFrames - 51);
    EXPECT_GE(p.lines, 3);
    EXPECT_LE(p.lines, 4) << "the first failure, then at most one line a second";
  }
  EXPECT_TRUE(log.Contains("System.InvalidOperationException: UpdateB fails every frame"));
  EXPECT_EQ(log.Count(LogType::Error, "Update of"), 0) << "the host reports the phase, not the relay";
}

// A layer aborting the main thread in a frame phase, or leaving its own threads to fail, once a
// frame: each failure is a line and the frames go on.
TEST_F(HostileHost, AbortsOfTheMainThreadAndFailingLayerThreadsLeaveTheHostRunning) {
  Start("Hostile");
  const struct {
    const char* mode;
    const char* line;
    LogType type;
  } cases[] = {
      {"mode:abort", "the game layer's UpdateA failed: System.InvalidOperationException: the host's main thread cannot be aborted", LogType::Error},
      {"mode:thread-throws", "a thread of the game layer ended with an unhandled exception; the host goes on without it: "
                             "System.InvalidOperationException: a worker of the layer broke", LogType::Error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Host().HandleCMD(c.mode);
    ASSERT_TRUE(w.StepUntil([&] { return log.Contains(c.line); }));
    w.Step(10, 0.02);
    // At least one rather than an exact number, since the failure may repeat in the further
    // frames.
    EXPECT_GE(log.Count(c.type, c.line), 1);
    ASSERT_TRUE(Host().IsStarted());
  }
  Host().HandleCMD("mode:count");
  // Read straight from the layer's managed entry object, as a baseline: frames before this point
  // may have counted too.
  const int before = HotFixMgrTestAccess::Entry(Host()).Field<int32_t>("updates");
  w.Step(5, 0.02);
  EXPECT_EQ(HotFixMgrTestAccess::Entry(Host()).Field<int32_t>("updates"), before + 5) << "the layer still runs each frame";
}

// The layer leaves delegates with the host and a thread calling host members; once the
// controller went and the domain with it, nothing of the layer runs again.
TEST_F(HostileHost, DelegatesAndThreadsTheLayerLeftBehindRunNothingOnceItsDomainIsUnloaded) {
  Start("Hostile");
  Host().HandleCMD("hold");
  ASSERT_TRUE(w.StepUntil([&] { return log.Contains("hostile: delay function ran") && log.Contains("hostile: worker calls the host"); }));
  ASSERT_TRUE(Common::HandleSDK::OnBackAction);
  Common::HandleSDK::OnBackAction();
  EXPECT_TRUE(log.Contains("hostile: back action ran"));

  // Immediate destruction, not the kind that waits for the end of the frame, so the mark taken
  // next separates teardown lines from whatever comes after.
  engine::GameObject::DestroyImmediate(&w.Host()->GetGameObject());
  const size_t mark = log.Entries().size();
  // The host may have dropped the delegate or kept it; both pass, as long as calling it runs no
  // layer code and logs no error.
  if (Common::HandleSDK::OnBackAction) Common::HandleSDK::OnBackAction();
  w.Step(20, 0.02);
  for (size_t i = mark; i < log.Entries().size(); ++i) {
    EXPECT_EQ(log.Entries()[i].message.rfind("hostile:", 0), std::string::npos) << log.Entries()[i].message;
    EXPECT_NE(log.Entries()[i].type, LogType::Error) << log.Entries()[i].message;
  }
}

// Calling the exception's own overrides to describe it would hang the frame, so the report has to
// come from the type name and the stored message field.
TEST_F(HostileHost, ExceptionWhoseOverridesNeverReturnIsReportedFromItsFields) {
  Start("Hostile");
  Host().HandleCMD("mode:selfish");
  w.Step(2);
  EXPECT_TRUE(log.Contains("the game layer's UpdateA failed: Hostile.SelfishException: selfish message field"));
}

TEST_F(HostileHost, EntryMethodsOfTheWrongTypesAreReportedOnceAtLoadNamingTheExpectedSignature) {
  Start("WrongSignatures");
  ASSERT_TRUE(Host().IsStarted()) << "Start itself is right";
  const struct {
    const char* expected;
    bool missing;
  } cases[] = {
      {"void UpdateB(float deltaTime)", false},
      {"void UpdateC(float deltaTime)", false},
      {"void FixUpdateC()", true},
      {"void OnApplicationPause(bool paused)", false},
      {"void HandleCMD(string cmd)", false},
      {"void ToAxisData(long timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    if (c.missing) {
      // A missing method is only a warning, while one that exists with other types is an error
      // that spells out the declaration.
      EXPECT_EQ(log.Count(LogType::Warning, std::string("has no method ") + c.expected), 1);
    } else {
      EXPECT_EQ(log.Count(LogType::Error, std::string("; it must be declared ") + c.expected), 1);
    }
  }
  EXPECT_TRUE(log.Contains("HotFixDomain.HFHotFixMgr.UpdateB(1) takes (System.Int32) -> System.Void, called with (float) -> void; it must be declared"));
  EXPECT_EQ(log.Count(LogType::Error, "void UpdateA("), 0) << "UpdateA is right";

  const int before = HotFixMgrTestAccess::Entry(Host()).Field<int32_t>("Updates");
  w.Step(100, 0.02);
  EXPECT_EQ(HotFixMgrTestAccess::Entry(Host()).Field<int32_t>("Updates"), before + 100) << "only UpdateA runs: each frame";
  for (const char* phase : {"UpdateB", "UpdateC", "FixUpdateC"}) {
    SCOPED_TRACE(phase);
    const PhaseLines p = LinesOf(log, phase);
    // The bad entries still fail as phases each frame, so the same throttle applies: lines near 0,
    // 1 and 2 s at most. A missing method counts as a failing phase too.
    EXPECT_GE(p.lines, 1);
    EXPECT_LE(p.lines, 3) << "2 s of frames";
  }
}

TEST_F(HostileHost, StartThatFailsIsLoggedAsStart) {
  Start("ThrowsInStart");
  EXPECT_EQ(log.Count(LogType::Error, "the game layer's Start failed; the layer is not started: System.InvalidOperationException: save data is damaged"),
            1);
  // The total as well as the specific line, so that no second error follows from the same failure.
  EXPECT_EQ(log.Count(LogType::Error), 1);
  EXPECT_FALSE(Host().IsStarted());
}

// Boots by hand because the fixture's Start waits for the line of a Start call, while here the
// test waits for the failure to make the entry object.
TEST_F(HostileHost, AnEntryTypeWhoseStaticDataFailsIsLoggedOnceAndTheHostGoesOnWithoutTheLayer) {
  HostWorld::PlaceLayer("ThrowsInTypeInit", w.PackageFolder());
  w.Boot();
  w.ContentIsCurrent();
  const std::string line =
      "game layer not started: its entry object could not be made: System.TypeInitializationException: The type initializer for "
      "'HotFixDomain.HFHotFixMgr' threw an exception. ---> System.InvalidOperationException: the level table is damaged";
  ASSERT_TRUE(w.StepUntil([&] { return log.Contains(line); }));
  w.Step(50, 0.02);
  EXPECT_FALSE(Host().IsStarted());
  EXPECT_EQ(log.Count(LogType::Error), 1) << "one line, and nothing more as the frames go on";
  // Commands and pause changes must be harmless without a layer: neither may add an error.
  Host().HandleCMD("TelePhone");
  Host().OnApplicationPause(true);
  EXPECT_EQ(log.Count(LogType::Error), 1);
}

TEST_F(HostileHost, PreloadCountNearTheLimitDoesNotWrapTheStepCount) {
  Start("Hostile");
  Host().HandleCMD("preload-max");
  ASSERT_FALSE(w.Screen()->Counts().empty());
  // The screen's total is one more than the layer's preload count. 2147483647 + 1 would wrap to
  // -2147483648, so the total has to stop at the maximum and no earlier count may be negative.
  EXPECT_EQ(w.Screen()->Counts().back(), std::numeric_limits<int32_t>::max());
  for (int32_t c : w.Screen()->Counts()) EXPECT_GE(c, 0);
}

TEST_F(HostileHost, CommandsAreComparedWholeAndHugeOnesAreRefusedWithAShortLine) {
  Start("Hostile");
  Common::AppConfig::IsLog = true;
  Host().HandleCMD("send-nul");  // "OnPostProcess\0tail"
  w.Step(2);
  // Compared as a C string, the command would end at the NUL, equal "OnPostProcess" and switch the
  // object on.
  EXPECT_FALSE(w.Post()->ActiveSelf()) << "the NUL and what follows it are part of the command";
  EXPECT_TRUE(log.Contains("script-to-host command \"OnPostProcess\\x00tail\""));
  // The counterpart without the NUL takes the same route and does work, which shows that the tail
  // alone made the difference above.
  Host().HandleCMD("send:OnPostProcess");
  w.Step(2);
  EXPECT_TRUE(w.Post()->ActiveSelf());

  const size_t mark = log.Entries().size();
  Host().HandleCMD(std::string(1'000'000, 'x'));
  const auto entries = log.Entries();
  // Exactly one new line, so back() below is the refusal itself.
  ASSERT_EQ(entries.size(), mark + 1);
  EXPECT_EQ(entries.back().type, LogType::Error);
  EXPECT_LT(entries.back().message.size(), 400u) << "the command is not echoed whole";
  EXPECT_NE(entries.back().message.find("(1000000 bytes) refused"), std::string::npos) << entries.back().message;
}

}  // namespace
