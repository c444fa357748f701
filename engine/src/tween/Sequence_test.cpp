// Sequences driven frame by frame: order of appended tweens, joins, inserts, intervals and
// callbacks, loops of a whole sequence, refused additions, kill and targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"

using namespace engine;
using tavrel::test::EngineHarness;
using tavrel::test::LogRecorder;

namespace {

// 0.25 is exact in binary, so summed frames land on the ends of tweens without rounding.
constexpr double kQuarter = 0.25;

class SequenceTest : public ::testing::Test {
 protected:
  // Builds a linear tween of target and records its start and completion in events. The lambdas
  // hold target by reference but copy name, which is often a temporary.
  Tweener Linear(float& target, float end, float duration, const std::string& name) {
    return TweenManager::Get()
        .To([&target] { return target; }, [&target](float v) { target = v; }, end, duration)
        .SetEase(Ease::Linear)
        .OnStart([this, name] { events.push_back(name + " start"); })
        .OnComplete([this, name] { events.push_back(name + " complete"); });
  }
  void Quarters(int n) { harness.StepFrames(n, kQuarter); }

  EngineHarness harness;
  float x = 0, y = 0;
  std::vector<std::string> events;
};

TEST_F(SequenceTest, AppendedTweensPlayOneAfterTheOther) {
  int completes = 0;
  Sequence s = TweenManager::Get().NewSequence();
  s.Append(Linear(x, 10, 1, "a")).Append(Linear(x, 30, 1, "b")).OnComplete([&] { ++completes; });
  EXPECT_FLOAT_EQ(s.Duration(), 2);
  // Pairs of quarters to step and the x expected afterwards. At 0.5 s a is halfway to 10 and at 1
  // s done; at 1.5 s b is halfway from 10 to 30, which is 20.
  const std::pair<int, float> expected[] = {{2, 5}, {2, 10}, {2, 20}, {2, 30}};
  for (const auto& [quarters, value] : expected) {
    Quarters(quarters);
    EXPECT_FLOAT_EQ(x, value);
  }
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"a start", "a complete", "b start", "b complete"}))
      << "b takes its start value where a ended";
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, JoinedTweensRunTogether) {
  Sequence s = TweenManager::Get().NewSequence();
  // b starts together with a and ends at 2 s, so c runs from 2 s to 3 s.
  s.Append(Linear(x, 10, 1, "a")).Join(Linear(y, 20, 2, "b")).Append(Linear(x, 0, 1, "c"));
  EXPECT_FLOAT_EQ(s.Duration(), 3) << "c follows the longer of the joined pair";
  Quarters(2);
  EXPECT_FLOAT_EQ(x, 5);
  EXPECT_FLOAT_EQ(y, 5);
  // Ten quarters in all make 2.5 s: c is halfway from 10 back to 0, and b has finished.
  Quarters(8);
  EXPECT_FLOAT_EQ(x, 5);
  EXPECT_FLOAT_EQ(y, 20);
}

TEST_F(SequenceTest, IntervalsInsertsAndCallbacksKeepTheirTimes) {
  std::vector<double> calls;
  double now = 0;
  Sequence s = TweenManager::Get().NewSequence();
  // Before the last call a runs from 0 to 1 s, b from 0.25 to 0.75, and the callbacks sit at 1.5
  // and 0. The prepended interval then moves all of them 0.5 s later, which puts the callbacks at
  // 2.0 and 0.5.
  s.Append(Linear(x, 10, 1, "a"))
      .AppendInterval(0.5f)
      .AppendCallback([&] { calls.push_back(now); })
      .Insert(0.25f, Linear(y, 4, 0.5f, "b"))
      .InsertCallback(0, [&] { calls.push_back(now); })
      .PrependInterval(0.5f);
  EXPECT_FLOAT_EQ(s.Duration(), 2);
  for (int i = 1; i <= 9; ++i) {
    // Set before the step, so a callback records the end time of the frame it runs in.
    now = i * kQuarter;
    Quarters(1);
    if (i == 1) {
      EXPECT_FLOAT_EQ(x, 0) << "nothing moves during the prepended interval";
      EXPECT_TRUE(events.empty());
    }
    // At 1 s both tweens are half done: a now runs from 0.5 to 1.5 s and b from 0.75 to 1.25 s.
    if (i == 4) {
      EXPECT_FLOAT_EQ(x, 5);
      EXPECT_FLOAT_EQ(y, 2);
    }
  }
  EXPECT_EQ(calls, (std::vector<double>{0.5, 2.0}));
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, 4);
}

TEST_F(SequenceTest, PrependPutsATweenFirst) {
  Sequence s = TweenManager::Get().NewSequence();
  // b takes the first 0.5 s and pushes a to 0.5 to 1.5 s, although a was added earlier.
  s.Append(Linear(x, 10, 1, "a")).Prepend(Linear(y, 1, 0.5f, "b"));
  Quarters(8);
  EXPECT_EQ(events, (std::vector<std::string>{"b start", "b complete", "a start", "a complete"}));
}

TEST_F(SequenceTest, LoopsReplayTheWholeTimeLine) {
  Sequence restart = TweenManager::Get().NewSequence();
  restart.Append(Linear(x, 10, 1, "a")).Append(Linear(x, 30, 1, "b")).SetLoops(2);
  Sequence yoyo = TweenManager::Get().NewSequence();
  yoyo.Append(Linear(y, 10, 1, "c")).Append(Linear(y, 30, 1, "d")).SetLoops(2, LoopType::Yoyo);
  Quarters(10);  // 2.5 s: the second loop, halfway through the first tween
  EXPECT_FLOAT_EQ(x, 5) << "restart: from the start again";
  // The second yoyo loop runs backwards, so 2.5 s is position 1.5 on the time line, halfway
  // between 10 and 30.
  EXPECT_FLOAT_EQ(y, 20) << "yoyo: back through the second tween";
  // Reaches 4 s, the end of both loops: the restarting sequence stops at its end value, the yoyo
  // back at its start.
  Quarters(6);
  EXPECT_FLOAT_EQ(x, 30);
  EXPECT_FLOAT_EQ(y, 0);
  EXPECT_FALSE(restart.IsActive());
}

TEST_F(SequenceTest, RefusedAdditionsAreLoggedAndChangeNothing) {
  LogRecorder log;
  Tweener started = Linear(x, 10, 1, "started");
  Sequence other = TweenManager::Get().NewSequence();
  Tweener taken = Linear(y, 1, 1, "taken");
  other.Append(taken);
  Quarters(1);
  // Made after the step, so it is refused for its endless loops and not for having started.
  Tweener forever = Linear(y, 1, 1, "forever").SetLoops(-1);

  Sequence s = TweenManager::Get().NewSequence();
  // Five refusals in one chain: a started tween, an endless one, one that is already nested, the
  // sequence itself and an empty handle. The chain goes on after each of them.
  s.Append(started).Append(forever).Append(taken).Append(s).Append(Tweener());
  EXPECT_FLOAT_EQ(s.Duration(), 0);
  EXPECT_EQ(log.Count(LogType::Error, "Sequence.Append"), 5);
  EXPECT_TRUE(log.Contains("the tween has already started"));
  EXPECT_TRUE(log.Contains("loops for ever"));
  EXPECT_TRUE(log.Contains("already in a sequence"));
  EXPECT_TRUE(started.IsPlaying() && !started.IsNested()) << "a refused tween plays on by itself";
  // The second quarter for started, which brings it to 0.5 s and x to 5.
  Quarters(1);
  EXPECT_FLOAT_EQ(x, 5);

  // other has been running since the first step, so it takes no more tweens.
  other.Append(Linear(x, 1, 1, "late"));
  EXPECT_TRUE(log.Contains("the sequence has already started"));
}

TEST_F(SequenceTest, NestedTweensAreControlledThroughTheirSequenceAndDieWithIt) {
  LogRecorder log;
  Tweener a = Linear(x, 10, 1, "a");
  Sequence s = TweenManager::Get().NewSequence();
  s.Append(a);
  EXPECT_TRUE(a.IsNested());
  // Pausing a nested tween just logs a warning; x still reaches 5 below.
  a.Pause();
  EXPECT_EQ(log.Count(LogType::Warning, "part of a sequence"), 1);
  Quarters(2);
  EXPECT_FLOAT_EQ(x, 5);
  // The kill leaves x where it is, neither rewound nor moved to the end value.
  s.Kill();
  EXPECT_FALSE(a.IsActive());
  Quarters(2);
  EXPECT_FLOAT_EQ(x, 5);
}

TEST_F(SequenceTest, SequencesNestAndRewindToTheStart) {
  Sequence inner = TweenManager::Get().NewSequence();
  inner.Append(Linear(x, 10, 1, "a"));
  Sequence outer = TweenManager::Get().NewSequence();
  // Auto-kill is turned off so that the sequence can still be asked for IsComplete after its end.
  outer.AppendInterval(0.5f).Append(inner).Append(Linear(y, 5, 1, "b")).SetAutoKill(false);
  Quarters(4);
  EXPECT_FLOAT_EQ(x, 5);
  outer.Rewind();
  EXPECT_FLOAT_EQ(x, 0);
  EXPECT_FLOAT_EQ(y, 0);
  outer.Restart(false);
  // 0.5 + 1 + 1 = 2.5 s, so ten quarters reach the end exactly.
  Quarters(10);
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, 5);
  EXPECT_TRUE(outer.IsComplete());
}

TEST_F(SequenceTest, ADestroyedTargetEndsItsTweenInsideASequenceOnly) {
  GameObject* go = GameObject::Create("Target");
  Sequence s = TweenManager::Get().NewSequence();
  s.Append(Linear(x, 10, 1, "a").SetTarget(go)).Append(Linear(y, 10, 1, "b"));
  Quarters(2);
  // Comes halfway through a, so x stays at 5 and a records no completion. The sequence keeps its
  // timing, and b still runs from 1 s to 2 s.
  GameObject::Destroy(go);
  Quarters(6);
  EXPECT_FLOAT_EQ(x, 5);
  EXPECT_FLOAT_EQ(y, 10);
  EXPECT_EQ(events, (std::vector<std::string>{"a start", "b start", "b complete"}));
}

}  // namespace
