/*
 * Gives the maths for turning and for time-based shapes, each computed from its arguments with no
 * state kept between calls. The two rotation functions return unit quaternions. A shake works in
 * two steps: ShakeOffsets draws random numbers and builds a list of fading offsets, then ShakeAt
 * reads a position from that list for a progress t, so sampling again gives the same path. Punch
 * and jump need no list, as their height follows directly from t. The shake, punch and jump shapes
 * are zero at t = 0 and come back to rest at t = 1.
 */
#include "engine/tween/TweenShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Application.h"

namespace engine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quaternion Normalized(Quaternion q) {
  const float n = std::sqrt(Dot(q, q));
  if (n <= 0) return Quaternion::Identity();
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// Lengths up to 1e-6 give the zero vector, which LookRotation tests for to find directions it
// can't use.
Vector3 Normalized(Vector3 v) {
  const float n = v.Magnitude();
  return n > 1e-6f ? v / n : Vector3{};
}

}  // namespace

Quaternion Slerp(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  if (d < 0) {  // the other of the two quaternions of b's rotation is nearer
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations are blended linearly. The sine of theta0, a divisor below, would be
  // close to zero here, and rounding can push d above 1, where acos gives NaN.
  if (d > 0.9995f) {
    return Normalized({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
  }
  const float theta0 = std::acos(d);
  const float theta = theta0 * t;
  const float s1 = std::sin(theta) / std::sin(theta0);
  // Equals sin(theta0 - theta) / sin(theta0). For a 90 degree turn d is 0.707 and theta0 is 45
  // degrees, so at t = 0.5 both weights are 0.541.
  const float s0 = std::cos(theta) - d * s1;
  return Normalized({a.x * s0 + b.x * s1, a.y * s0 + b.y * s1, a.z * s0 + b.z * s1, a.w * s0 + b.w * s1});
}

Quaternion LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = Normalized(forward);
  if (f == Vector3{}) return Quaternion::Identity();
  Vector3 r = Normalized(Vector3::Cross(up, f));
  if (r == Vector3{}) {
    // `up` is along the direction: any up across it will do.
    r = Normalized(Vector3::Cross(std::fabs(f.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 0, 1}, f));
  }
  // f and r are perpendicular unit vectors, so u has length 1 without normalising.
  const Vector3 u = Vector3::Cross(f, r);
  // The rotation matrix with columns r, u, f, as a quaternion.
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  // The trace equals 4w² - 1. Each branch divides by four times a component known to be large
  // enough, w here or the one of the largest diagonal entry below, so s never gets near zero.
  const float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Normalized(q);
}

std::vector<Vector3> ShakeOffsets(float duration, Vector3 strength, int vibrato, float randomness, bool threeD) {
  // At least one swing, even for a zero duration or vibrato. 10 per second over 0.5 s gives 5
  // swings, so 6 entries with the closing rest.
  const int count = std::max(1, static_cast<int>(std::lround(std::max(0, vibrato) * std::max(0.0f, duration))));
  const float spread = std::clamp(randomness, 0.0f, 180.0f);
  std::vector<Vector3> offsets;
  offsets.reserve(static_cast<size_t>(count) + 1);
  float planar = Random::Range(0.0f, 360.0f);
  float depth = threeD ? Random::Range(0.0f, 360.0f) : 0.0f;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      // Half a turn throws the next offset to the opposite side, and the spread bends it away from
      // that line: 0 swings straight back, 180 allows any direction.
      planar += 180.0f + Random::Range(-spread, spread);
      if (threeD) depth += 180.0f + Random::Range(-spread, spread);
    }
    // Shrinks evenly: with 10 swings the sizes are 1, 0.9 and so on down to 0.1. Each part of dir
    // lies within -1 and 1, so no axis exceeds its strength.
    const float size = 1.0f - static_cast<float>(i) / static_cast<float>(count);
    const Vector3 dir{std::cos(planar * kDegToRad), std::sin(planar * kDegToRad),
                      threeD ? std::sin(depth * kDegToRad) : 0.0f};
    offsets.push_back(Vector3::Scale(dir, strength) * size);
  }
  // The zero entry makes the shake end at rest; ShakeAt returns it from t = 1 on.
  offsets.push_back({});
  return offsets;
}

Vector3 ShakeAt(const std::vector<Vector3>& offsets, float t) {
  // Written as a negation so that a NaN t also gives rest.
  if (offsets.empty() || !(t > 0)) return {};
  if (t >= 1) return offsets.back();
  const float u = t * static_cast<float>(offsets.size());
  // The cap is for a t just below 1, where the product can round up to the size and index past the
  // end.
  const size_t k = std::min(offsets.size() - 1, static_cast<size_t>(u));
  // The first stretch starts from rest, which isn't in the list. With 11 offsets, t = 0.5 / 11
  // gives u = 0.5 and k = 0, so half of the first offset.
  const Vector3 from = k == 0 ? Vector3{} : offsets[k - 1];
  const float share = u - static_cast<float>(k);
  return from + (offsets[k] - from) * share;
}

float PunchWave(float t, int vibrato, float elasticity) {
  if (!(t > 0) || t >= 1) return 0;
  // Each unit of vibrato is one half wave, alternately out and back. With 4, t = 0.125 is the top
  // of the first: sine 1 times the remaining size 0.875.
  const float swing = std::sin(std::numbers::pi_v<float> * static_cast<float>(std::max(1, vibrato)) * t);
  const float size = 1.0f - t;
  // Elasticity scales just the swings to the far side; 0 removes them.
  return size * (swing >= 0 ? swing : swing * std::clamp(elasticity, 0.0f, 1.0f));
}

float JumpArc(float t, int numJumps) {
  if (!(t > 0) || t >= 1) return 0;
  const float u = t * static_cast<float>(std::max(1, numJumps));
  const float f = u - std::floor(u);
  // A parabola that is 0 at both ends of a jump and 1 in its middle. With 3 jumps, t = 1/6 gives f
  // = 0.5 and height 1.
  return 4.0f * f * (1.0f - f);
}

}  // namespace engine
