/*
 * Masks by a padded rectangle. CanvasRect gives its area after the world transform, and
 * IsRaycastLocationValid tests pointer hits against the same inset in local space. Enabling or
 * disabling the mask invalidates the draw list.
 */
#include "engine/ui/RectMask2D.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {
// Padding runs left, bottom, right, top: a 200 by 100 rect with (10, 5, 20, 15) becomes 170 by 80,
// its origin moved by (10, 5).
Rect Inset(Rect r, Vector4 p) { return {r.x + p.x, r.y + p.y, r.width - p.x - p.z, r.height - p.y - p.w}; }
}  // namespace

Rect RectMask2D::CanvasRect() const {
  const auto* rt = dynamic_cast<const RectTransform*>(&GetTransform());
  if (!rt) return {};
  const Rect local = Inset(rt->GetRect(), padding);
  const LocalToWorld m = LocalToWorld::Of(*rt);
  const Vector3 a = m.Apply({local.x, local.y, 0});
  const Vector3 b = m.Apply({local.XMax(), local.YMax(), 0});
  // A negative scale swaps the corners, so they are sorted to keep the width and height from
  // turning negative.
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}

bool RectMask2D::IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const {
  const auto* rt = dynamic_cast<const RectTransform*>(&GetTransform());
  // Without a RectTransform the mask filters nothing, whereas a point that cannot be projected
  // onto the plane is rejected.
  if (!rt) return true;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screenPoint, eventCamera, local)) return false;
  return Inset(rt->GetRect(), padding).Contains(local);
}

void RectMask2D::OnEnable() { UISystem::Get().InvalidateDrawList(); }

void RectMask2D::OnDisable() {
  if (UISystem* s = UISystem::Find()) s->InvalidateDrawList();
}

}  // namespace engine
