// The value binders: the host API's vector and rotation types (Engine.Vector2, Vector3,
// Quaternion) are plain structs laid out as the engine's, held by value in managed code, and
// their operations run here, on the engine's math, through the native member table. Constants,
// construction and the 2D/3D conversions are plain field copies on the managed side.
//
// Normalising a vector shorter than 1e-5 gives zero. Equality is exact, as the engine's.
// Rotations follow the engine's Quaternion (Euler order z, x, y; angles in degrees).
// Thread rules: plain functions, usable anywhere.
#pragma once

#include "engine/Math.h"

namespace engine {

class Vector3Binder {
 public:
  static void Add(const Vector3& a, const Vector3& b, Vector3* result);
  static void Subtract(const Vector3& a, const Vector3& b, Vector3* result);
  static void Multiply(const Vector3& a, float scale, Vector3* result);
  static void Divide(const Vector3& a, float divisor, Vector3* result);
  static void Negate(const Vector3& a, Vector3* result);
  static void Normalize(Vector3& v);
  static void Normalized(const Vector3& v, Vector3* result);
  static bool Equals(const Vector3& a, const Vector3& b);
  static float Dot(const Vector3& a, const Vector3& b);
  static float Distance(const Vector3& a, const Vector3& b);
  static void Cross(const Vector3& a, const Vector3& b, Vector3* result);
  static float Magnitude(const Vector3& v);
  static float SqrMagnitude(const Vector3& v);
};

class Vector2Binder {
 public:
  static void Add(const Vector2& a, const Vector2& b, Vector2* result);
  static void Subtract(const Vector2& a, const Vector2& b, Vector2* result);
  static void Multiply(const Vector2& a, float scale, Vector2* result);
  static void Divide(const Vector2& a, float divisor, Vector2* result);
  static void Negate(const Vector2& a, Vector2* result);
  static void Normalized(const Vector2& v, Vector2* result);
  static bool Equals(const Vector2& a, const Vector2& b);
  static float Dot(const Vector2& a, const Vector2& b);
  static float Distance(const Vector2& a, const Vector2& b);
  static float Magnitude(const Vector2& v);
  static float SqrMagnitude(const Vector2& v);
};

class QuaternionBinder {
 public:
  static void Multiply(const Quaternion& a, const Quaternion& b, Quaternion* result);
  static void Rotate(const Quaternion& q, const Vector3& v, Vector3* result);
  static bool Equals(const Quaternion& a, const Quaternion& b);
  static float Dot(const Quaternion& a, const Quaternion& b);
  // Degrees between two rotations; 0 for rotations closer than float precision tells apart.
  static float Angle(const Quaternion& a, const Quaternion& b);
  static void Euler(float x, float y, float z, Quaternion* result);
  static void EulerAngles(const Quaternion& q, Vector3* result);
  // Spherical interpolation along the shorter arc; t is clamped to [0, 1].
  static void Slerp(const Quaternion& a, const Quaternion& b, float t, Quaternion* result);
};

}  // namespace engine
