// Cameras and lights: the scene records the host hands to the game layer. Rendering reads
// them; the host only needs their identity, switches and a few plain settings.
// Thread rules: main thread only.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Camera : public Behaviour {
 public:
  float fieldOfView = 60.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;
  float depth = 0.0f;
  Color backgroundColor = Color::Black();
  int cullingMask = -1;
};

enum class LightType { Directional, Point, Spot };

class Light : public Behaviour {
 public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1.0f;
};

}  // namespace engine
