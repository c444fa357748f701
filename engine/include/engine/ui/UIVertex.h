// The vertex record of interface meshes and its 8-bit colour.
// Thread rules: plain values, usable anywhere.
#pragma once

#include <cstdint>

#include "engine/Math.h"

namespace engine {

// A colour of 8 bits a channel (red, green, blue, alpha).
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color32&) const = default;

  // Each channel clamped to 0..1, times 255, rounded to the nearest integer (halves to even).
  static uint8_t Channel(float v) {
    const float c = v < 0 ? 0.0f : (v > 1 ? 1.0f : v);
    // The product in single precision; its rounding exact in double (no library call).
    const double x = static_cast<double>(c * 255.0f);
    int i = static_cast<int>(x + 0.5);
    if (static_cast<double>(i) - x == 0.5 && (i & 1)) --i;
    return static_cast<uint8_t>(i);
  }
  static Color32 From(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

// One vertex of an interface mesh; fields in this order.
struct UIVertex {
  Vector3 position;
  Vector3 normal;
  Vector4 tangent;
  Color32 color{255, 255, 255, 255};
  Vector2 uv0, uv1, uv2, uv3;

  constexpr bool operator==(const UIVertex&) const = default;
  // A white vertex at the origin, facing the viewer (normal -z, tangent +x), as graphics make them.
  static UIVertex Simple() {
    UIVertex v;
    v.normal = {0, 0, -1};
    v.tangent = {1, 0, 0, -1};
    return v;
  }
};

}  // namespace engine
