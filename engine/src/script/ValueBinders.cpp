/*
 * Vector and quaternion arithmetic in a form for script calls: operands come in by reference,
 * struct results go out through a pointer and scalars are returned. Much of it passes straight to
 * the engine's math types, while normalising, angles and spherical interpolation are worked out
 * here with guards for tiny lengths and nearly equal rotations. No state is kept between calls.
 */
#include "engine/script/ValueBinders.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float kNormalizeEpsilon = 1e-5f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
}  // namespace

// ---- Vector3 ------------------------------------------------------------------------------

void Vector3Binder::Add(const Vector3& a, const Vector3& b, Vector3* result) { *result = a + b; }
void Vector3Binder::Subtract(const Vector3& a, const Vector3& b, Vector3* result) { *result = a - b; }
void Vector3Binder::Multiply(const Vector3& a, float scale, Vector3* result) { *result = a * scale; }
void Vector3Binder::Divide(const Vector3& a, float divisor, Vector3* result) { *result = a / divisor; }
void Vector3Binder::Negate(const Vector3& a, Vector3* result) { *result = -a; }

// A vector no longer than 1e-5 gives zero instead of a division by almost nothing. (3, 4, 0) has
// length 5 and gives (0.6, 0.8, 0).
void Vector3Binder::Normalized(const Vector3& v, Vector3* result) {
  const float m = v.Magnitude();
  *result = m > kNormalizeEpsilon ? v / m : Vector3{};
}

// v is both input and output, which works because Normalized computes the whole quotient before it
// assigns the result.
void Vector3Binder::Normalize(Vector3& v) { Normalized(v, &v); }
bool Vector3Binder::Equals(const Vector3& a, const Vector3& b) { return a == b; }
float Vector3Binder::Dot(const Vector3& a, const Vector3& b) { return Vector3::Dot(a, b); }
float Vector3Binder::Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
void Vector3Binder::Cross(const Vector3& a, const Vector3& b, Vector3* result) { *result = Vector3::Cross(a, b); }
float Vector3Binder::Magnitude(const Vector3& v) { return v.Magnitude(); }
// Needs no square root, so it suits comparing lengths; (3, -4, 12) gives 169.
float Vector3Binder::SqrMagnitude(const Vector3& v) { return Vector3::Dot(v, v); }

// ---- Vector2 ------------------------------------------------------------------------------

void Vector2Binder::Add(const Vector2& a, const Vector2& b, Vector2* result) { *result = a + b; }
void Vector2Binder::Subtract(const Vector2& a, const Vector2& b, Vector2* result) { *result = a - b; }
void Vector2Binder::Multiply(const Vector2& a, float scale, Vector2* result) { *result = a * scale; }
void Vector2Binder::Divide(const Vector2& a, float divisor, Vector2* result) { *result = a / divisor; }
void Vector2Binder::Negate(const Vector2& a, Vector2* result) { *result = Vector2{-a.x, -a.y}; }

void Vector2Binder::Normalized(const Vector2& v, Vector2* result) {
  const float m = v.Magnitude();
  *result = m > kNormalizeEpsilon ? v / m : Vector2{};
}

bool Vector2Binder::Equals(const Vector2& a, const Vector2& b) { return a == b; }
float Vector2Binder::Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
float Vector2Binder::Distance(const Vector2& a, const Vector2& b) { return (a - b).Magnitude(); }
float Vector2Binder::Magnitude(const Vector2& v) { return v.Magnitude(); }
float Vector2Binder::SqrMagnitude(const Vector2& v) { return v.x * v.x + v.y * v.y; }

// ---- Quaternion ---------------------------------------------------------------------------

void QuaternionBinder::Multiply(const Quaternion& a, const Quaternion& b, Quaternion* result) { *result = a * b; }
void QuaternionBinder::Rotate(const Quaternion& q, const Vector3& v, Vector3* result) { *result = q * v; }
bool QuaternionBinder::Equals(const Quaternion& a, const Quaternion& b) { return a == b; }

// For unit quaternions this is the cosine of half the angle between the two rotations, up to sign.
float QuaternionBinder::Dot(const Quaternion& a, const Quaternion& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Expects unit quaternions and gives degrees from 0 to 180. The absolute value makes q and -q
// count as one rotation. A quarter turn against the identity has a dot of 0.7071; acos gives
// 0.7854 rad, which doubled and converted is 90.
float QuaternionBinder::Angle(const Quaternion& a, const Quaternion& b) {
  // acos is too coarse in floats next to 1: rotations this close are the same.
  const float d = std::fabs(Dot(a, b));
  // The cut-off means that rotations less than about 0.16 degrees apart give exactly 0.
  return d > 0.999999f ? 0.0f : 2.0f * std::acos(std::min(d, 1.0f)) * kRadToDeg;
}

void QuaternionBinder::Euler(float x, float y, float z, Quaternion* result) { *result = Quaternion::Euler(x, y, z); }
void QuaternionBinder::EulerAngles(const Quaternion& q, Vector3* result) { *result = q.EulerAngles(); }

void QuaternionBinder::Slerp(const Quaternion& a, const Quaternion& b, float t, Quaternion* result) {
  // A t outside the range gives one of the ends, not an extrapolation.
  t = std::clamp(t, 0.0f, 1.0f);
  Quaternion to = b;
  float cosine = Dot(a, b);
  if (cosine < 0) {  // the shorter arc
    cosine = -cosine;
    to = {-b.x, -b.y, -b.z, -b.w};
  }
  float wa, wb;
  // As the cosine nears 1, s below nears 0, and dividing by it would lose precision or fail
  // outright.
  if (cosine > 0.9995f) {  // nearly the same rotation: interpolate linearly
    wa = 1 - t;
    wb = t;
  } else {
    const float angle = std::acos(cosine);
    const float s = std::sin(angle);
    // With an angle of 60 degrees and t = 0.5, both weights are sin 30 / sin 60, about 0.577.
    wa = std::sin((1 - t) * angle) / s;
    wb = std::sin(t * angle) / s;
  }
  Quaternion q{wa * a.x + wb * to.x, wa * a.y + wb * to.y, wa * a.z + wb * to.z, wa * a.w + wb * to.w};
  // Linear weights leave the sum slightly shorter than 1, so it is scaled back to unit length. A
  // sum of zero, as from two zero inputs, gives the identity.
  const float n = std::sqrt(Dot(q, q));
  *result = n > 0 ? Quaternion{q.x / n, q.y / n, q.z / n, q.w / n} : Quaternion::Identity();
}

}  // namespace engine
