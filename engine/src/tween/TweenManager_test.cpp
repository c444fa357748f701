// Single tweens driven frame by frame: values at exact times for eases, delays and loops,
// completion, kill, play controls, time scale, targets and failing setters.
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

using namespace engine;
using tavrel::test::EngineHarness;
using tavrel::test::LogRecorder;

namespace {

// Frames of a quarter second: exact in binary, so times add up exactly.
constexpr double kQuarter = 0.25;

// Tweens made by Float() read and write the fixture's own members, so a test steps whole quarters
// and then checks value for the place reached and sets for the number of setter calls.
class TweenTest : public ::testing::Test {
 protected:
  Tweener Float(float end, float duration) {
    // The getter runs when the delay is over, so a test can still move the start point until then.
    return TweenManager::Get().To([this] { return value; },
                                  [this](float v) {
                                    value = v;
                                    ++sets;
                                  },
                                  end, duration);
  }
  void Quarters(int n) { harness.StepFrames(n, kQuarter); }

  EngineHarness harness;
  float value = 0;
  int sets = 0;
};

struct EaseCase {
  Ease ease;
  int quarters;
  float expected;
};

TEST_F(TweenTest, ValuesAtExactTimesFollowTheEase) {
  // Progress is quarters / 4 of a tween from 0 to 100: InQuad after two gives 0.5 squared, 25;
  // InOutQuad after one gives 2 * 0.25 squared, 12.5; InCubic after two gives 0.5 cubed, 12.5.
  const EaseCase cases[] = {
      {Ease::Linear, 1, 25},
      {Ease::Linear, 2, 50},
      {Ease::InQuad, 2, 25},
      {Ease::OutQuad, 2, 75},
      {Ease::InOutQuad, 1, 12.5f},
      {Ease::InCubic, 2, 12.5f},
      {Ease::InOutSine, 2, 50},
      // Every curve lands exactly on the end value at the end time.
      {Ease::InExpo, 4, 100},
      {Ease::OutElastic, 4, 100},
      {Ease::OutBack, 4, 100},
      {Ease::OutBounce, 4, 100},
  };
  for (const EaseCase& c : cases) {
    value = 0;
    Tweener t = Float(100, 1).SetEase(c.ease);
    Quarters(c.quarters);
    EXPECT_NEAR(value, c.expected, 1e-3f)
        << "ease " << static_cast<int>(c.ease) << " after " << c.quarters << " quarters";
    // Cases that stop before the end leave a running tween, which would write to value during the
    // next case.
    t.Kill();
  }
}

TEST_F(TweenTest, StartsOnTheFrameAfterItWasMadeAndTakesItsStartValueThen) {
  value = 10;
  Float(20, 1).SetEase(Ease::Linear);
  value = 60;  // changed before the first frame: the tween starts from here
  EXPECT_EQ(sets, 0);
  Quarters(2);
  // Halfway from 60 to 20; a start taken when the tween was made would give 15.
  EXPECT_FLOAT_EQ(value, 40);
}

TEST_F(TweenTest, DelayHoldsTheStartUntilItIsOver) {
  int started = 0;
  Float(100, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++started; });
  Quarters(1);
  EXPECT_EQ(sets, 0);
  EXPECT_EQ(started, 0);
  value = 20;  // still waiting: this is where it will start from
  Quarters(1);
  EXPECT_EQ(started, 1);
  // At 0.5 seconds the delay is exactly over: the tween starts and shows position 0, the 20 set
  // above.
  EXPECT_FLOAT_EQ(value, 20);
  Quarters(2);
  EXPECT_FLOAT_EQ(value, 60);
  Quarters(2);
  EXPECT_FLOAT_EQ(value, 100);
  EXPECT_EQ(started, 1);
}

struct LoopCase {
  LoopType type;
  int quarters;
  float expected;
};

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
  // Loops last 1 second, so 5 quarters are 0.25 into the second loop: 25 for Restart, 75 when Yoyo
  // turns it. At 8 quarters Restart holds the end, 100, while Yoyo ends where it began.
  // Incremental after 6 adds the finished loop: 100 + 50.
  const LoopCase cases[] = {
      {LoopType::Restart, 2, 50},      {LoopType::Restart, 5, 25},      {LoopType::Restart, 8, 100},
      {LoopType::Yoyo, 5, 75},         {LoopType::Yoyo, 7, 25},         {LoopType::Yoyo, 8, 0},
      {LoopType::Incremental, 6, 150}, {LoopType::Incremental, 8, 200},
  };
  for (const LoopCase& c : cases) {
    value = 0;
    int steps = 0, completes = 0;
    Float(100, 1).SetEase(Ease::Linear).SetLoops(2, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] {
      ++completes;
    });
    Quarters(c.quarters);
    const std::string label =
        "loop type " + std::to_string(static_cast<int>(c.type)) + " after " + std::to_string(c.quarters);
    EXPECT_NEAR(value, c.expected, 1e-3f) << label;
    // Integer division gives the loops ended: 5 quarters make 1, 8 make 2.
    EXPECT_EQ(steps, c.quarters / 4) << label;
    EXPECT_EQ(completes, c.quarters == 8 ? 1 : 0) << label;
    TweenManager::Get().KillAll();
  }
}

TEST_F(TweenTest, InfiniteLoopsNeverComplete) {
  int completes = 0;
  Tweener t = Float(100, 1).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] { ++completes; });
  // 41 quarters are 10.25 seconds: ten full loops and a quarter of the eleventh.
  Quarters(41);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(t.CompletedLoops(), 10);
  EXPECT_FLOAT_EQ(value, 25);
  EXPECT_EQ(completes, 0);
  // Completing fixes the count at 11 loops and goes to their end; auto-kill then ends the handle.
  t.Complete();
  EXPECT_FLOAT_EQ(value, 100) << "at the end of the loop it was in";
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, CompletesExactlyOnceAndAutoKillEndsTheHandle) {
  int completes = 0, kills = 0;
  Tweener killed = Float(100, 0.5f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  float kept = 0;
  int keptCompletes = 0;
  Tweener stays = TweenManager::Get()
                      .To([&] { return kept; }, [&](float v) { kept = v; }, 1, 0.5f)
                      .SetAutoKill(false)
                      .OnComplete([&] { ++keptCompletes; });
  Quarters(2);
  EXPECT_FLOAT_EQ(value, 100);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(killed.IsActive());
  EXPECT_TRUE(stays.IsActive());
  EXPECT_TRUE(stays.IsComplete());
  // The kept tween stays in the manager but is no longer playing, so further frames do not
  // complete it again.
  Quarters(4);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(keptCompletes, 1);
  // Going back clears the complete flag, so the end can be reported a second time.
  stays.Restart();
  Quarters(2);
  EXPECT_EQ(keptCompletes, 2) << "a restart plays it through once more";
}

TEST_F(TweenTest, KillMidwayLeavesTheValueAndSkipsCompletion) {
  int completes = 0, kills = 0;
  Tweener t = Float(100, 1).SetEase(Ease::Linear).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  Quarters(2);
  t.Kill();
  // Four frames would be enough to reach the end if the tween were still moving.
  Quarters(4);
  EXPECT_FLOAT_EQ(value, 50);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(t.IsActive());
  t.Kill();  // a gone handle does nothing
  EXPECT_EQ(kills, 1);

  value = 0;
  completes = 0;
  Tweener c = Float(100, 1).OnComplete([&] { ++completes; });
  Quarters(1);
  // With true the end value and onComplete come at once, without another frame.
  c.Kill(true);
  EXPECT_FLOAT_EQ(value, 100);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(c.IsActive());
}

TEST_F(TweenTest, PlayControlsMoveThroughTheTimeLine) {
  int rewinds = 0;
  Tweener t = Float(100, 1).SetEase(Ease::Linear).SetAutoKill(false).OnRewind([&] { ++rewinds; });
  Quarters(2);
  t.Pause();
  Quarters(2);
  EXPECT_FLOAT_EQ(value, 50) << "paused";
  t.PlayBackwards();
  Quarters(1);
  EXPECT_FLOAT_EQ(value, 25);
  // The first of these frames reaches 0 and fires onRewind; the other two find the tween stopped,
  // so rewinds stays at 1.
  Quarters(3);
  EXPECT_FLOAT_EQ(value, 0);
  EXPECT_FALSE(t.IsPlaying());
  EXPECT_EQ(rewinds, 1);
  t.PlayForward();
  Quarters(3);
  EXPECT_FLOAT_EQ(value, 75);
  t.Restart();
  EXPECT_FLOAT_EQ(value, 0) << "restart shows the start at once";
  Quarters(1);
  EXPECT_FLOAT_EQ(value, 25);
  // Rewind() fires onRewind within the call, unlike backward play, which fires it on arrival.
  t.Rewind();
  Quarters(2);
  EXPECT_FLOAT_EQ(value, 0) << "rewound and paused";
  EXPECT_EQ(rewinds, 2);
  t.Goto(0.75f, true);
  EXPECT_FLOAT_EQ(value, 75);
  Quarters(1);
  EXPECT_TRUE(t.IsComplete());
}

TEST_F(TweenTest, SmoothRewindDoesNotWaitThroughTheDelayAgain) {
  Tweener t = Float(100, 1).SetEase(Ease::Linear).SetDelay(1).SetAutoKill(false);
  // These 1.5 seconds are 1 of delay and half of the tween. Two quarters back reach the end of the
  // delay, where the rewind stops.
  Quarters(6);
  EXPECT_FLOAT_EQ(value, 50);
  t.SmoothRewind();
  Quarters(2);
  EXPECT_FLOAT_EQ(value, 0);
  EXPECT_FALSE(t.IsPlaying());
  EXPECT_FLOAT_EQ(t.Elapsed(), 1) << "stopped at the end of the delay";
}

TEST_F(TweenTest, TimeScaleZeroStopsScaledTweensOnly) {
  float unscaledValue = 0;
  Float(100, 1).SetEase(Ease::Linear);
  TweenManager::Get()
      .To([&] { return unscaledValue; }, [&](float v) { unscaledValue = v; }, 100, 1)
      .SetEase(Ease::Linear)
      .SetUpdate(true);
  Quarters(1);
  Time::SetTimeScale(0);
  // Only the unscaled clock moves on here, from 0.25 to 0.75.
  Quarters(2);
  EXPECT_FLOAT_EQ(value, 25);
  EXPECT_FLOAT_EQ(unscaledValue, 75);
  Time::SetTimeScale(0.5f);
  // Two quarters at half speed add 0.25 seconds: 25 becomes 50.
  Quarters(2);
  EXPECT_FLOAT_EQ(value, 50);
}

TEST_F(TweenTest, DestroyingTheTargetEndsItsTweensWithoutCompletion) {
  GameObject* go = GameObject::Create("Mover");
  Transform* tr = &go->GetTransform();
  int completes = 0;
  Tweener t =
      TweenManager::Get()
          .To([tr] { return tr->LocalPosition(); }, [tr](Vector3 p) { tr->SetLocalPosition(p); }, Vector3{10, 0, 0}, 1)
          .SetTarget(tr)
          .OnComplete([&] { ++completes; });
  // One tween is bound to the component and one to its object, so both ways of losing a target are
  // covered.
  Float(1, 1).SetTarget(go);
  Quarters(1);
  // Targets match by identity: the tween bound to the object does not count for its transform.
  EXPECT_EQ(TweenManager::Get().TweensOf(tr).size(), 1u);
  const float before = value;
  GameObject::Destroy(go);
  Quarters(4);
  EXPECT_FLOAT_EQ(value, before) << "stopped from the frame of the destruction on";
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(TweenManager::Get().ActiveCount(), 0);

  // Completing it by hand after its target is gone does not reach the destroyed object.
  GameObject* other = GameObject::Create("Other");
  Transform* ot = &other->GetTransform();
  Tweener o = TweenManager::Get()
                  .To([ot] { return ot->LocalScale(); }, [ot](Vector3 s) { ot->SetLocalScale(s); }, Vector3{2, 2, 2}, 1)
                  .SetTarget(ot)
                  .OnComplete([&] { ++completes; });
  GameObject::DestroyImmediate(other);
  // Complete() reaches Goto(), which finds the target gone and kills the tween before the setter
  // or onComplete can run.
  o.Complete();
  EXPECT_FALSE(o.IsActive());
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, ControlsByTargetReachOnlyThatTargetsTweens) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  Tweener ta1 = Float(100, 1).SetTarget(a);
  Tweener ta2 = Float(100, 1).SetTarget(a);
  Tweener tb = Float(100, 1).SetTarget(b);
  TweenManager& m = TweenManager::Get();
  // The count is of tweens whose state changed, so a second call gives 0.
  EXPECT_EQ(m.Pause(a), 2);
  EXPECT_EQ(m.Pause(a), 0) << "already paused";
  EXPECT_FALSE(ta1.IsPlaying());
  EXPECT_TRUE(tb.IsPlaying());
  EXPECT_EQ(m.Play(a), 2);
  EXPECT_EQ(m.Kill(a), 2);
  EXPECT_FALSE(ta2.IsActive());
  EXPECT_TRUE(tb.IsActive());
  EXPECT_EQ(m.Play(nullptr), 0);
}

TEST_F(TweenTest, AFailingSetterIsLoggedAndKillsOnlyThatTween) {
  LogRecorder log;
  int calls = 0;
  // Made before the good tween, so it fails first in the frame and the good one must still be
  // advanced after it.
  Tweener bad = TweenManager::Get().To([] { return 0.0f; },
                                       [&](float) {
                                         ++calls;
                                         throw std::runtime_error("setter broke");
                                       },
                                       1, 1);
  Tweener good = Float(100, 1).SetEase(Ease::Linear);
  Quarters(4);
  // The tween is killed on its first setter call, so the other three frames do not reach it.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(bad.IsActive());
  EXPECT_EQ(log.Count(LogType::Error, "setter broke"), 1);
  EXPECT_FLOAT_EQ(value, 100);
  EXPECT_FALSE(good.IsActive());
}

TEST_F(TweenTest, HandlesOfTheSameTweenCompareEqual) {
  Tweener t = Float(1, 1);
  // The setter hands back the same tween, copied here: two handles, one core.
  Tweener same = t.SetEase(Ease::InQuad);
  Tweener other = Float(1, 1);
  EXPECT_TRUE(same == t);
  EXPECT_FALSE(other == t);
  t.Kill();
  EXPECT_TRUE(same == t) << "still the same, though gone";
  EXPECT_FALSE(Tweener().IsActive());
}

}  // namespace
