// Conversions between screen points and rectangles. Screen points are pixels from the
// lower-left corner, y up; they meet a rectangle's plane along the z axis (screen-space
// canvases are laid out in screen pixels, so there a screen point is a canvas point).
// Thread rules: main thread only.
#pragma once

#include "engine/Math.h"

namespace engine {

class Camera;
class RectTransform;
class Transform;

// A transform's local-to-world mapping, taken once and applied to many points.
struct LocalToWorld {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::One();
  static LocalToWorld Of(const Transform& t);
  Vector3 Apply(Vector3 local) const { return rotation * Vector3::Scale(scale, local) + position; }
};

class RectTransformUtility {
 public:
  // The screen point in the rectangle's local space; false when the rectangle's plane is
  // edge-on to the screen.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                                 Vector2& localPoint);
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* camera);
  // The smallest screen-aligned rectangle around the rectangle's world corners.
  static Rect WorldBounds(const RectTransform& rect);
};

}  // namespace engine
