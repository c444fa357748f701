// Cameras and lights: the scene records the host hands to the game layer. Rendering reads
// them; the host only needs their identity, switches and a few plain settings.
// Thread rules: main thread only.
#pragma once

#include "engine/Application.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Camera : public Behaviour {
 public:
  float fieldOfView = 60.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  // The viewport in units of the screen, from its lower-left corner.
  Rect rect{0, 0, 1, 1};
  float depth = 0.0f;
  Color backgroundColor = Color::Black();
  int cullingMask = -1;

  // The viewport in pixels of the current screen.
  Rect PixelRect() const {
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
  }
  // A screen of no size keeps the viewport as it is.
  void SetPixelRect(Rect pixels) {
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    if (w <= 0 || h <= 0) return;
    rect = {pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h};
  }
};

enum class LightType { Directional, Point, Spot };

class Light : public Behaviour {
 public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1.0f;
  float shadowStrength = 1.0f;  // 0 to 1
};

}  // namespace engine
