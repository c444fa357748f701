/*
 * Converts between screen points and a rectangle's local space, and gathers world bounds. Screen x
 * and y are taken directly as world x and y; the camera plays no part. The containment test builds
 * on the point conversion and fails whenever that does.
 */
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

LocalToWorld LocalToWorld::Of(const Transform& t) { return {t.Position(), t.Rotation(), t.LossyScale()}; }

// Follows a line along z through the screen point to the rectangle's plane, then maps the hit into
// local space. For an unrotated rect at z = 5 the normal is (0, 0, 1) and t is 5.
bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera*, Vector2& localPoint) {
  const Vector3 planePoint = rect.Position();
  const Vector3 normal = rect.Rotation() * Vector3{0, 0, 1};
  // A plane seen edge-on has no single hit and would divide by almost zero. localPoint is left
  // unwritten in that case.
  if (std::fabs(normal.z) < 1e-6f) return false;
  const Vector3 origin{screenPoint.x, screenPoint.y, 0};
  const float t = Vector3::Dot(planePoint - origin, normal) / normal.z;
  const Vector3 hit{origin.x, origin.y, t};
  const Vector3 local = rect.InverseTransformPoint(hit);
  localPoint = {local.x, local.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* camera) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  return rect.GetRect().Contains(local);
}

// Takes the extremes of all four corners, so a rotated rect gets its full enclosing box.
Rect RectTransformUtility::WorldBounds(const RectTransform& rect) {
  const auto corners = rect.GetWorldCorners();
  float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
  for (const Vector3& c : corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
