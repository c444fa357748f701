// Rotation helpers and the shapes of shakes, punches and jumps.
#include "engine/tween/TweenShapes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "engine/Application.h"

using namespace engine;
using tavrel::test::EngineHarness;

namespace {

// Compares each axis by itself; an eps of 0 asks for exact equality.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Rotations are compared by where they take the forward axis, since q and -q are the same rotation
// but differ in their components.
TEST(TweenShapes, SlerpTurnsAtAnEvenRateAlongTheShortWay) {
  const Quaternion a = Quaternion::Identity();
  const Quaternion b = Quaternion::Euler(0, 90, 0);
  ExpectNear(Slerp(a, b, 0.5f) * Vector3{0, 0, 1}, Quaternion::Euler(0, 45, 0) * Vector3{0, 0, 1});
  ExpectNear(Slerp(a, b, 1) * Vector3{0, 0, 1}, {1, 0, 0});
  // The same rotation written with the other sign still takes the short way.
  const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
  ExpectNear(Slerp(a, negB, 0.5f) * Vector3{0, 0, 1}, Quaternion::Euler(0, 45, 0) * Vector3{0, 0, 1});
}

TEST(TweenShapes, LookRotationPointsForwardAlongTheDirection) {
  // Covers an axis, the exact reverse of forward, slanted directions and straight up, and some
  // aren't of unit length.
  const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {-2, 0.5f, 3}};
  for (const Vector3& d : dirs) {
    const Quaternion q = LookRotation(d);
    ExpectNear(q * Vector3{0, 0, 1}, d / d.Magnitude());
    // Straight up is left out, as "upper side" and "no roll" mean nothing when forward is itself
    // vertical.
    if (d.x != 0 || d.z != 0) {
      const Vector3 up = q * Vector3{0, 1, 0};
      EXPECT_GT(up.y, 0) << "up stays on the upper side";
      EXPECT_NEAR((q * Vector3{1, 0, 0}).y, 0, 1e-4f) << "no roll";
    }
  }
  // A zero vector has no direction, so identity is the agreed answer.
  EXPECT_EQ(LookRotation({0, 0, 0}), Quaternion::Identity());
}

TEST(TweenShapes, ShakesRepeatForASeedStayWithinTheStrengthAndEndAtRest) {
  EngineHarness harness;
  Random::InitState(7);
  const auto first = ShakeOffsets(1, {2, 1, 0.5f}, 10, 90, true);
  // Seeding again with the same number restarts the random sequence, so the second list must match
  // the first exactly.
  Random::InitState(7);
  const auto again = ShakeOffsets(1, {2, 1, 0.5f}, 10, 90, true);
  // 10 swings in 1 second plus the closing rest.
  ASSERT_EQ(first.size(), 11u);
  for (size_t i = 0; i < first.size(); ++i) ExpectNear(first[i], again[i], 0);
  // The bound holds per axis, not for the length of the offset.
  for (const Vector3& o : first) {
    EXPECT_LE(std::fabs(o.x), 2.0f);
    EXPECT_LE(std::fabs(o.y), 1.0f);
    EXPECT_LE(std::fabs(o.z), 0.5f);
  }
  EXPECT_GT(first.front().Magnitude(), 0.0f);
  ExpectNear(ShakeAt(first, 1), {});
  ExpectNear(ShakeAt(first, 0), {});
  // There are 11 stretches, so 0.5 / 11 is the middle of the first one.
  ExpectNear(ShakeAt(first, 0.5f / 11), first[0] * 0.5f);  // from rest towards the first offset

  const auto flat = ShakeOffsets(0.5f, {1, 1, 1}, 10, 0, false);
  for (const Vector3& o : flat) EXPECT_EQ(o.z, 0);
  // Without randomness each offset swings straight back across.
  EXPECT_NEAR(Vector3::Dot(flat[0], flat[1]) / (flat[0].Magnitude() * flat[1].Magnitude()), -1, 1e-4f);
}

TEST(TweenShapes, PunchSwingsOutAndBackAndJumpsArc) {
  EXPECT_EQ(PunchWave(0, 4, 1), 0);
  EXPECT_EQ(PunchWave(1, 4, 1), 0);
  EXPECT_NEAR(PunchWave(0.125f, 4, 1), 0.875f, 1e-5f) << "first swing's top";
  // At 0.375 the sine is -1 and the size 0.625, which elasticity then halves.
  EXPECT_NEAR(PunchWave(0.375f, 4, 0.5f), -0.625f * 0.5f, 1e-5f) << "back swing scaled by elasticity";
  EXPECT_NEAR(PunchWave(0.375f, 4, 0), 0, 1e-6f);

  // Three jumps fill a third of the time each, so tops fall at 1/6 and 1/2 and landings at 1/3 and
  // 1.
  const std::pair<float, float> arcs[] = {{0, 0}, {1.0f / 6, 1}, {1.0f / 3, 0}, {0.5f, 1}, {1, 0}};
  for (const auto& [t, h] : arcs) EXPECT_NEAR(JumpArc(t, 3), h, 1e-4f) << "t " << t;
}

}  // namespace
