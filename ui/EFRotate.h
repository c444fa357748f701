// Turns its object every frame by the rotation of the Euler angles Eulers x speed (degrees),
// about the object's own axes. The step is per frame, so the turning speed follows the frame
// rate.
// Thread rules: main thread only.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class EFRotate : public engine::Behaviour {
 public:
  EFRotate() { EnsureUiCopiers(); }

  float speed = 0;
  engine::Vector3 Eulers;

  void Update() override;
};

}  // namespace Tavrel
