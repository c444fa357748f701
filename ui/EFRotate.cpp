/*
 * Right-multiplies the current rotation by the step, which keeps it in local axes.
 */
#include "ui/EFRotate.h"

#include "engine/Transform.h"

namespace Tavrel {

void EFRotate::Update() {
  engine::Transform& t = GetTransform();
  t.SetRotation(t.Rotation() * engine::Quaternion::Euler(Eulers * speed));
}

}  // namespace Tavrel
