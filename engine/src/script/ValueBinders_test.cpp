// The value binders: vectors and rotations held by value in C#, with operations that give the
// engine's results, and copies (not references) crossing the boundary both ways.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptTestSupport.h"
#include "engine/Math.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ValueBinders.h"

using namespace engine;
using namespace tavrel::test;

namespace {

// Gives each test the C# class Probe.Values. Its V3, V2 and Q methods and their scalar partners
// take an operation number first, so one method covers many operators.
class ValueBindersTest : public ProbeTest {
 protected:
  void SetUp() override {
    ProbeTest::SetUp();
    // A skip in the base SetUp does not leave this function by itself, so the class lookup has to
    // be passed over here.
    if (IsSkipped()) return;
    values = domain->FindClass("Probe.Values");
  }
  ScriptClass values;
};

// The tolerance absorbs float rounding, and the label names the failing case when one method is
// run through a whole table.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST_F(ValueBindersTest, Vector3OperationsMatchTheEnginesMath) {
  // 9 + 16 + 144 = 169, so a has a length of exactly 13, and both values can be written as
  // literals below.
  const Vector3 a{3, -4, 12}, b{0.5f, 2, -1};
  const float s = 2.5f;
  const float m = a.Magnitude();
  struct Case {
    const char* what;
    Vector3 expected;
  };
  // The position in this array is the operation number sent to V3, so the order has to match the
  // C# side; a new case belongs at the number it has there.
  const Case cases[] = {
      {"add", a + b},           {"subtract", a - b},        {"scale", a * s},    {"scale, number first", a * s},
      {"divide", a / s},        {"negate", -a},             {"normalize", a / m}, {"normalized", a / m},
      {"normalize in place", a / m}, {"cross", Vector3::Cross(a, b)}, {"from two components", Vector3{a.x, a.y, 0}},
  };
  // The second argument is the parameter count: operation number, a, b and s.
  const ScriptMethod op = values.FindMethod("V3", 4);
  for (int i = 0; i < int(std::size(cases)); ++i) ExpectNear(op.CallStatic<Vector3>(i, a, b, s), cases[i].expected, cases[i].what);
  const ScriptMethod scalar = values.FindMethod("V3Scalar", 3);
  EXPECT_FLOAT_EQ(scalar.CallStatic<float>(0, a, b), Vector3::Dot(a, b));
  EXPECT_FLOAT_EQ(scalar.CallStatic<float>(1, a, b), (a - b).Magnitude());
  EXPECT_FLOAT_EQ(scalar.CallStatic<float>(2, a, b), 13.f);
  EXPECT_FLOAT_EQ(scalar.CallStatic<float>(3, a, b), 169.f);
  // Operations 4 and 5 answer as 1 or 0 and are opposites: 4 gives 1 for equal operands, 5 gives 1
  // for different ones.
  EXPECT_EQ(scalar.CallStatic<float>(4, a, a), 1.f);
  EXPECT_EQ(scalar.CallStatic<float>(4, a, b), 0.f);
  EXPECT_EQ(scalar.CallStatic<float>(5, a, b), 1.f);
  // Too short to normalise: zero, not a division by nearly nothing.
  ExpectNear(op.CallStatic<Vector3>(6, Vector3{1e-7f, 0, 0}, b, s), Vector3{}, "normalize tiny");
}

TEST_F(ValueBindersTest, Vector2OperationsMatchTheEnginesMath) {
  // a has length 10, hence (0.6, 0.8) when normalised and 100 as squared length; the dot product
  // with b is -6 + 4 = -2.
  const Vector2 a{6, 8}, b{-1, 0.5f};
  const float s = 4;
  const ScriptMethod op = values.FindMethod("V2", 4);
  // Again indexed by operation number. The last entry expects a to come back unchanged.
  const Vector2 expected[] = {a + b, a - b, a * s, a * s, a / s, Vector2{-6, -8}, Vector2{0.6f, 0.8f}, a};
  for (int i = 0; i < int(std::size(expected)); ++i) {
    const Vector2 got = op.CallStatic<Vector2>(i, a, b, s);
    EXPECT_NEAR(got.x, expected[i].x, 1e-5f) << i;
    EXPECT_NEAR(got.y, expected[i].y, 1e-5f) << i;
  }
  const ScriptMethod scalar = values.FindMethod("V2Scalar", 3);
  EXPECT_FLOAT_EQ(scalar.CallStatic<float>(0, a, b), -2.f);
  EXPECT_FLOAT_EQ(scalar.CallStatic<float>(1, a, b), (a - b).Magnitude());
  EXPECT_FLOAT_EQ(scalar.CallStatic<float>(2, a, b), 10.f);
  EXPECT_FLOAT_EQ(scalar.CallStatic<float>(3, a, b), 100.f);
  EXPECT_EQ(scalar.CallStatic<float>(4, a, a), 1.f);
}

TEST_F(ValueBindersTest, RotationsMatchTheEnginesQuaternion) {
  const Quaternion a = Quaternion::Euler(30, 45, 60), b = Quaternion::Euler(-10, 90, 5);
  const Vector3 v{1, 2, 3}, angles{30, 45, 60};
  const ScriptMethod op = values.FindMethod("Q", 5);
  Quaternion half;
  // The expected value comes from the binder itself, so the slerp case checks the route through
  // C#; the arithmetic is checked by the slerp test further down.
  QuaternionBinder::Slerp(a, b, 0.5f, &half);
  struct Case {
    const char* what;
    Quaternion expected;
  };
  // The two Euler cases expect a because angles holds the same three numbers a was built from.
  const Case cases[] = {{"product", a * b}, {"Euler of a vector", a}, {"Euler of three numbers", a},
                        {"slerp", half},    {"identity", Quaternion::Identity()}};
  for (int i = 0; i < int(std::size(cases)); ++i) {
    // Components are compared with their signs, so -q would fail here although it is the same
    // rotation as q.
    const Quaternion got = op.CallStatic<Quaternion>(i, a, b, angles, 0.5f);
    EXPECT_NEAR(got.x, cases[i].expected.x, 1e-5f) << cases[i].what;
    EXPECT_NEAR(got.y, cases[i].expected.y, 1e-5f) << cases[i].what;
    EXPECT_NEAR(got.z, cases[i].expected.z, 1e-5f) << cases[i].what;
    EXPECT_NEAR(got.w, cases[i].expected.w, 1e-5f) << cases[i].what;
  }
  const ScriptMethod vector = values.FindMethod("QVector", 3);
  ExpectNear(vector.CallStatic<Vector3>(0, a, v), a * v, "rotate");
  // Operation 1 is checked twice: against the engine's own conversion, then against the angles
  // that a was built from.
  ExpectNear(vector.CallStatic<Vector3>(1, a, v), a.EulerAngles(), "Euler angles");
  ExpectNear(vector.CallStatic<Vector3>(1, a, v), angles, "Euler angles back");
  const ScriptMethod scalar = values.FindMethod("QScalar", 3);
  // The dot product is cos 45, about 0.7071, which corresponds to 90 degrees. The tolerance is
  // wider than for components because float error grows with the size of the number.
  EXPECT_NEAR(scalar.CallStatic<float>(1, Quaternion::Identity(), Quaternion::Euler(0, 90, 0)), 90.f, 1e-3f);
  EXPECT_NEAR(scalar.CallStatic<float>(0, a, a), 1.f, 1e-6f);
  EXPECT_EQ(scalar.CallStatic<float>(2, a, a), 1.f);
  EXPECT_EQ(scalar.CallStatic<float>(2, a, b), 0.f);
}

TEST_F(ValueBindersTest, SlerpTakesTheShorterArcAndClampsT) {
  const Quaternion a = Quaternion::Identity();
  const Quaternion b = Quaternion::Euler(0, 90, 0);
  const Quaternion negB{-b.x, -b.y, -b.z, -b.w};  // the same rotation
  Quaternion viaB, viaNegB, past, before;
  // The dot of a with b is about 0.7071 and with negB about -0.7071; the second is flipped, so
  // both calls should end at the same 45-degree turn. The t values 2 and -1 should give b and a.
  QuaternionBinder::Slerp(a, b, 0.5f, &viaB);
  QuaternionBinder::Slerp(a, negB, 0.5f, &viaNegB);
  QuaternionBinder::Slerp(a, b, 2.0f, &past);
  QuaternionBinder::Slerp(a, b, -1.0f, &before);
  // Compared through Angle because it ignores the sign of a quaternion, which a comparison by
  // component would not.
  EXPECT_NEAR(QuaternionBinder::Angle(viaB, viaNegB), 0.f, 1e-3f);
  EXPECT_NEAR(QuaternionBinder::Angle(a, viaB), 45.f, 1e-3f);
  EXPECT_NEAR(QuaternionBinder::Angle(past, b), 0.f, 1e-3f);
  EXPECT_NEAR(QuaternionBinder::Angle(before, a), 0.f, 1e-3f);
}

TEST_F(ValueBindersTest, ValuesCrossAsCopies) {
  const Vector3 original{1, 2, 3};
  // The result has x = 101 while original keeps x = 1; had a reference crossed, the change would
  // show in original too.
  const Vector3 moved = values.FindMethod("Moved", 1).CallStatic<Vector3>(original);
  EXPECT_EQ(moved, (Vector3{101, 2, 3}));
  EXPECT_EQ(original, (Vector3{1, 2, 3}));
  EXPECT_EQ(values.FindMethod("Up", 0).CallStatic<Vector3>(), (Vector3{0, 1, 0}));
  // A value of one kind is not taken for another.
  EXPECT_THROW(values.FindMethod("Moved", 1).CallStatic<Vector3>(Vector2{1, 2}), ScriptError);
}

}  // namespace
