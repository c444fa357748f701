// Components that decide whether a point may hit the graphics on their object and below it
// (canvas groups that do not block raycasts, rectangle masks outside their rectangle).
// Thread rules: main thread only.
#pragma once

#include "engine/Math.h"

namespace engine {

class Camera;

class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const = 0;
};

}  // namespace engine
