// The transform of interface objects: a rectangle placed in its parent's rectangle by anchors
// (fractions of the parent's rectangle), a pivot (the fraction of its own rectangle that sits
// at the anchored position), a size delta (its size beyond the span of the anchors) and an
// anchored position (the pivot's offset from the anchors' reference point).
//
// The rectangle resolves at once whenever one of these, or the parent's rectangle, changes:
// the local position follows (x, y from the anchored position; z kept), children are placed
// again, and the UI behaviours of an object whose size changed hear
// OnRectTransformDimensionsChange. Moving the object through the plain transform calls
// (SetLocalPosition, SetPosition) moves the anchored position with it.
// Under a parent without a rectangle, the parent's rectangle is empty at its origin.
// Create objects with it through GameObject::CreateWith<RectTransform>(name).
// Thread rules: main thread only.
#pragma once

#include <array>

#include "engine/Math.h"
#include "engine/Transform.h"

namespace engine {

class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  RectTransform();

  Vector2 AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v);
  Vector2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v);
  Vector2 AnchoredPosition() const { return anchored_; }
  void SetAnchoredPosition(Vector2 v);
  Vector3 AnchoredPosition3D() const { return {anchored_.x, anchored_.y, LocalPosition().z}; }
  void SetAnchoredPosition3D(Vector3 v);
  Vector2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v);
  Vector2 Pivot() const { return pivot_; }
  void SetPivot(Vector2 v);
  // The lower-left and upper-right corners relative to their anchors.
  Vector2 OffsetMin() const;
  void SetOffsetMin(Vector2 v);
  Vector2 OffsetMax() const;
  void SetOffsetMax(Vector2 v);

  // The rectangle in local space (the pivot at the origin).
  Rect GetRect() const { return rect_; }

  // Makes the size along one axis `size`, keeping the anchors and the pivot where they are.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors the rectangle to one edge of the parent, `inset` from it, with this size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // Corners in the order lower-left, upper-left, upper-right, lower-right.
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;

  // Places this rectangle and the ones below it again from their stored values.
  void ForceUpdateRectTransforms();

 protected:
  void OnTransformChanged() override;
  void OnParentChanged() override;

 private:
  Rect ParentRect() const;
  Vector2 AnchorReference(const Rect& parent) const;
  // Recomputes the rectangle and the local position; children follow when the size moved.
  void Resolve();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 anchored_{};
  Vector2 sizeDelta_{100, 100};
  Vector2 pivot_{0.5f, 0.5f};
  Rect rect_{-50, -50, 100, 100};
  Vector3 written_{};  // the local position this rectangle last set
  bool resolving_ = false;
};

}  // namespace engine
