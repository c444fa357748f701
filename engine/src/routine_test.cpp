// Routines: waking on the exact frame, nesting, stopping, failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Time.h"

using namespace engine;
using tavrel::test::EngineHarness;
using tavrel::test::LogRecorder;

namespace {

// Adds nothing to Behaviour; it gives the tests a component to start routines on.
struct Host : Behaviour {};

// Each entry joins a step with the frame it ran in, as in "woke@4", so comparing strings checks
// order and timing together.
struct Trace {
  std::vector<std::string> events;
  void Mark(const std::string& what) { events.push_back(what + "@" + std::to_string(Time::FrameCount())); }
};

// The routine's frame holds a reference to the trace, not a copy, so the trace must still exist
// whenever the routine resumes.
Routine Waits(Trace& t, double seconds) {
  t.Mark("begin");
  co_await WaitForSeconds(seconds);
  t.Mark("woke");
}

Routine RealWaits(Trace& t, double seconds) {
  co_await WaitForRealSeconds(seconds);
  t.Mark("real");
}

// One mark follows each kind of wait, so the frame numbers show which waits cross into a new frame
// and which resume within the same one.
Routine Frames(Trace& t) {
  t.Mark("a");
  co_await NextFrame{};
  t.Mark("b");
  co_await EndOfFrame{};
  t.Mark("c");
  co_await NextFrame{};
  t.Mark("d");
}

Routine Child(Trace& t) {
  t.Mark("child-begin");
  co_await NextFrame{};
  t.Mark("child-end");
}

Routine Parent(Trace& t) {
  t.Mark("parent-begin");
  co_await Child(t);
  t.Mark("parent-end");
}

// Counts the routine frames that exist. The loop has no end, so only destroying the frame runs the
// guard's destructor and lowers the count. The guard stands before the count is raised, which
// keeps rises and falls in pairs.
Routine Forever(Trace& t, int& alive) {
  struct Guard {
    int& n;
    ~Guard() { --n; }
  } guard{alive};
  ++alive;
  for (;;) {
    co_await NextFrame{};
    t.Mark("tick");
  }
}

// Waits a frame before throwing, so the exception arises while the engine steps and not inside
// StartCoroutine.
Routine Fails(Trace& t) {
  co_await NextFrame{};
  t.Mark("before");
  throw std::runtime_error("routine broke");
}

Routine ChildFails() {
  co_await NextFrame{};
  throw std::runtime_error("inner");
}

Routine CatchesChild(Trace& t) {
  try {
    co_await ChildFails();
  } catch (const std::exception& e) {
    t.Mark(std::string("caught ") + e.what());
  }
}

class RoutineTest : public ::testing::Test {
 protected:
  // Must stay the first member: members are initialised in order, and creating the host object
  // needs a running engine.
  EngineHarness h;
  Host* host = GameObject::Create("host")->AddComponent<Host>();
  Trace t;
};

}  // namespace

TEST(RoutineWaits, WaitForSecondsWakesOnTheExactFrame) {
  // At 0.25 s a frame, a 1 s wait started before frame 1 is over when time reaches 1.0 (frame 4).
  const struct {
    double frame;
    double wait;
    std::string woke;
  } cases[] = {{0.25, 1.0, "woke@4"}, {0.25, 0.9, "woke@4"}, {0.25, 1.01, "woke@5"}, {0.02, 0.1, "woke@5"}, {0.5, 0.0, "woke@1"}};
  // A new engine for each case starts the frame count at 0 again. A wait of 0.9 s is still short
  // at frame 3 (0.75 s) and over at frame 4. Five steps of 0.02 must wake the 0.1 s wait at frame
  // 5, without slipping to 6 through rounding. A wait of zero still lasts until the next frame.
  for (const auto& c : cases) {
    EngineHarness fresh;
    Host* owner = GameObject::Create("h")->AddComponent<Host>();
    Trace trace;
    owner->StartCoroutine(Waits(trace, c.wait));
    fresh.StepFrames(8, c.frame);
    ASSERT_EQ(trace.events.size(), 2u);
    EXPECT_EQ(trace.events[0], "begin@0") << "a routine runs at once up to its first wait";
    EXPECT_EQ(trace.events[1], c.woke) << "frame " << c.frame << " wait " << c.wait;
  }
}

TEST_F(RoutineTest, ScaledWaitsStopWithTimeScaleZeroButRealWaitsGoOn) {
  host->StartCoroutine(Waits(t, 0.5));
  host->StartCoroutine(RealWaits(t, 0.5));
  Time::SetTimeScale(0.0f);
  h.StepFrames(10, 0.1);
  // Real time reaches 0.5 s at the fifth step of 0.1, while scaled time stands still, so there is
  // no "woke" after ten frames.
  EXPECT_EQ(t.events, (std::vector<std::string>{"begin@0", "real@5"}));
  Time::SetTimeScale(1.0f);
  h.StepFrames(5, 0.1);
  // Frames 11 to 15 add 5 * 0.1 = 0.5 s of scaled time: the wait resumes from where it stood.
  EXPECT_EQ(t.events.back(), "woke@15");
}

TEST_F(RoutineTest, NextFrameAndEndOfFrame) {
  host->StartCoroutine(Frames(t));
  h.StepFrames(3, 0.016);
  // The end-of-frame wait resumes within frame 1; only the two NextFrame waits move on to another
  // frame.
  EXPECT_EQ(t.events, (std::vector<std::string>{"a@0", "b@1", "c@1", "d@2"}));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEnd) {
  Coroutine c = host->StartCoroutine(Parent(t));
  EXPECT_FALSE(c.IsDone());
  h.StepFrames(2, 0.016);
  // Nesting costs no frames: the child begins in the frame that awaits it, and the parent goes on
  // in the frame where the child ends.
  EXPECT_EQ(t.events, (std::vector<std::string>{"parent-begin@0", "child-begin@0", "child-end@1", "parent-end@1"}));
  EXPECT_TRUE(c.IsDone());
}

TEST_F(RoutineTest, WaitUntilChecksFromTheNextFrame) {
  bool ready = true;
  int checks = 0;
  // The lambda captures nothing and takes its data as parameters. A lambda's captures live in the
  // closure object, here a temporary gone after this statement, while parameters are kept in the
  // routine's own frame.
  host->StartCoroutine([](Trace& tr, bool& r, int& n) -> Routine {
    co_await WaitUntil([&] {
      ++n;
      return r;
    });
    tr.Mark("ready");
  }(t, ready, checks));
  // The condition is true from the start, yet it is not tested until the first step.
  EXPECT_EQ(checks, 0);
  h.StepFrames(1, 0.016);
  EXPECT_EQ(t.events, (std::vector<std::string>{"ready@1"}));
  EXPECT_EQ(checks, 1);
}

TEST_F(RoutineTest, StoppingDeactivatingAndDestroyingEndRoutines) {
  int alive = 0;
  // Stop one routine.
  Coroutine a = host->StartCoroutine(Forever(t, alive));
  h.StepFrames(2, 0.016);
  host->StopCoroutine(a);
  h.StepFrames(2, 0.016);
  EXPECT_TRUE(a.IsDone());
  // Two ticks came from the two steps before the stop; the two steps after it add none.
  EXPECT_EQ(t.events.size(), 2u);
  // Deactivating the object ends them.
  host->StartCoroutine(Forever(t, alive));
  host->GetGameObject().SetActive(false);
  h.StepFrames(2, 0.016);
  EXPECT_EQ(t.events.size(), 2u);
  EXPECT_THROW(host->StartCoroutine(Forever(t, alive)), std::logic_error) << "no routine starts on an inactive object";
  // Destroying the object ends them and frees their frames.
  host->GetGameObject().SetActive(true);
  host->StartCoroutine(Forever(t, alive));
  host->StartCoroutine(Forever(t, alive));
  GameObject::Destroy(&host->GetGameObject());
  h.StepFrames(3, 0.016);
  // The one counter spans all the routines of this test, so zero also covers the stopped and the
  // deactivated ones.
  EXPECT_EQ(alive, 0) << "every routine frame was destroyed";
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEnds) {
  LogRecorder log;
  Coroutine c = host->StartCoroutine(Fails(t));
  h.StepFrames(3, 0.016);
  EXPECT_TRUE(c.IsDone());
  EXPECT_EQ(t.events, (std::vector<std::string>{"before@1"}));
  EXPECT_EQ(log.Count(LogType::Error, "routine of \"host\" failed: routine broke"), 1);
  // Started at frame 3 on the same host, which shows that a failed routine leaves its owner
  // usable.
  host->StartCoroutine(CatchesChild(t));
  h.StepFrames(2, 0.016);
  EXPECT_EQ(t.events.back(), "caught inner@4") << "a child's failure reaches its parent";
}

TEST_F(RoutineTest, InvokeRunsAfterScaledSeconds) {
  int fired = 0;
  host->Invoke([&] { ++fired; }, 0.5f);
  // 24 steps make 0.48 s, just short of 0.5; the 25th reaches it.
  h.StepFrames(24, 0.02);
  EXPECT_EQ(fired, 0);
  h.StepFrames(1, 0.02);
  EXPECT_EQ(fired, 1);
}
