/*
 * Computes a rectangle and a local position from anchors, pivot, size delta and anchored position,
 * relative to the parent's rect. The setters store their input and call Resolve, which writes the
 * position and, if the rect changed, resolves the children and notifies the behaviours.
 * OnTransformChanged is the way back: it derives the anchored position from a direct move.
 * written_ and resolving_ keep the two directions from feeding each other.
 */
#include "engine/ui/RectTransform.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

RectTransform::RectTransform() = default;

void RectTransform::SetAnchorMin(Vector2 v) {
  if (v == anchorMin_) return;
  anchorMin_ = v;
  Resolve();
}

void RectTransform::SetAnchorMax(Vector2 v) {
  if (v == anchorMax_) return;
  anchorMax_ = v;
  Resolve();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  if (v == anchored_) return;
  anchored_ = v;
  Resolve();
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
  anchored_ = {v.x, v.y};
  const Vector3 p = LocalPosition();
  if (p.z != v.z) {
    // Recorded before the write so that OnTransformChanged finds its expected value and does not
    // replace the new anchored_ with one derived from the old x and y.
    written_ = {p.x, p.y, v.z};
    SetLocalPosition(written_);
  }
  Resolve();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  if (v == sizeDelta_) return;
  sizeDelta_ = v;
  Resolve();
}

void RectTransform::SetPivot(Vector2 v) {
  if (v == pivot_) return;
  pivot_ = v;
  Resolve();
}

// The lower-left corner measured from the anchorMin point. With pivot 0.5, anchored -10 and size
// delta -40 it is -10 + 20 = 10, and OffsetMax is -30.
Vector2 RectTransform::OffsetMin() const {
  return {anchored_.x - sizeDelta_.x * pivot_.x, anchored_.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::OffsetMax() const {
  return {anchored_.x + sizeDelta_.x * (1 - pivot_.x), anchored_.y + sizeDelta_.y * (1 - pivot_.y)};
}

// Moves only the lower-left corner: the shift comes off the size, and the anchored position takes
// the share that keeps OffsetMax fixed. From zero offsets at pivot 0.5, setting 10 gives size
// delta -10 and anchored 5.
void RectTransform::SetOffsetMin(Vector2 v) {
  const Vector2 offset = v - OffsetMin();
  sizeDelta_ = sizeDelta_ - offset;
  anchored_ = anchored_ + Vector2{offset.x * (1 - pivot_.x), offset.y * (1 - pivot_.y)};
  Resolve();
}

void RectTransform::SetOffsetMax(Vector2 v) {
  const Vector2 offset = v - OffsetMax();
  sizeDelta_ = sizeDelta_ + offset;
  anchored_ = anchored_ + Vector2{offset.x * pivot_.x, offset.y * pivot_.y};
  Resolve();
}

// The size delta is what remains after the share the anchors already span: asking for 1820 in a
// parent 1920 wide with anchors 0 to 1 stores -100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const Rect parent = ParentRect();
  if (axis == Axis::Horizontal) {
    sizeDelta_.x = size - parent.width * (anchorMax_.x - anchorMin_.x);
  } else {
    sizeDelta_.y = size - parent.height * (anchorMax_.y - anchorMin_.y);
  }
  Resolve();
}

// Collapses the anchors of one axis onto the edge and leaves the other axis alone. For the right
// edge with inset 10, size 50 and pivot 0.5, the anchored x is -10 - 25 = -35, which puts the
// right side 10 inside the edge.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const bool vertical = edge == Edge::Top || edge == Edge::Bottom;
  const bool end = edge == Edge::Top || edge == Edge::Right;
  const float anchor = end ? 1.0f : 0.0f;
  if (vertical) {
    anchorMin_.y = anchorMax_.y = anchor;
    sizeDelta_.y = size;
    anchored_.y = end ? -inset - size * (1 - pivot_.y) : inset + size * pivot_.y;
  } else {
    anchorMin_.x = anchorMax_.x = anchor;
    sizeDelta_.x = size;
    anchored_.x = end ? -inset - size * (1 - pivot_.x) : inset + size * pivot_.x;
  }
  Resolve();
}

// The order is lower left, upper left, upper right, lower right, so indices 0 and 2 are opposite
// corners.
std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  const Rect r = rect_;
  return {Vector3{r.x, r.y, 0}, Vector3{r.x, r.YMax(), 0}, Vector3{r.XMax(), r.YMax(), 0}, Vector3{r.XMax(), r.y, 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  auto corners = GetLocalCorners();
  for (Vector3& c : corners) c = TransformPoint(c);
  return corners;
}

// Descends even where a rect is unchanged, the point at which Resolve alone would stop.
void RectTransform::ForceUpdateRectTransforms() {
  Resolve();
  for (Transform* child : Children())
    if (auto* rt = dynamic_cast<RectTransform*>(child)) rt->ForceUpdateRectTransforms();
}

// Without a RectTransform parent the rect is empty, so the anchors add nothing and the size equals
// the size delta.
Rect RectTransform::ParentRect() const {
  if (auto* parent = dynamic_cast<const RectTransform*>(Parent())) return parent->rect_;
  return {};
}

// The point between the anchors at the pivot's fraction; with equal anchors it is simply the
// anchor point.
Vector2 RectTransform::AnchorReference(const Rect& parent) const {
  const float fx = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
  const float fy = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
  return {parent.x + parent.width * fx, parent.y + parent.height * fy};
}

void RectTransform::Resolve() {
  const Rect parent = ParentRect();
  const Vector2 size{parent.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                     parent.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  // The rect is relative to the pivot, which sits at the local origin: a parent of 200 by 100,
  // full stretch, size delta -20 and pivot 0.5 give {-90, -40, 180, 80}.
  const Rect rect{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
  const Vector2 reference = AnchorReference(parent);
  const Vector3 current = LocalPosition();
  const Vector3 position{reference.x + anchored_.x, reference.y + anchored_.y, current.z};
  if (!(position == current)) {
    written_ = position;
    // Marks the write as the layout's own, so OnTransformChanged does not treat it as an outside
    // move.
    resolving_ = true;
    SetLocalPosition(position);
    resolving_ = false;
  } else {
    written_ = current;
  }
  // Children depend only on this rect's size and pivot, not on its position, so a pure move ends
  // here.
  if (rect == rect_) return;
  rect_ = rect;
  if (IsDestroying()) return;
  // Children settle before this object's behaviours are told, so a handler reads up-to-date child
  // rects.
  const std::vector<Transform*> children = Children();
  for (Transform* child : children)
    if (auto* rt = dynamic_cast<RectTransform*>(child)) rt->Resolve();
  UIBehaviour::Send(GetGameObject(), &UIBehaviour::OnRectTransformDimensionsChange);
}

void RectTransform::OnTransformChanged() {
  if (resolving_) return;
  const Vector3 p = LocalPosition();
  if (p == written_) return;
  // Moved through the plain transform calls: the anchored position follows.
  const Vector2 reference = AnchorReference(ParentRect());
  // With the reference at (-960, -540), a move to (-900, -500) gives an anchored position of (60,
  // 40).
  anchored_ = {p.x - reference.x, p.y - reference.y};
  written_ = p;
}

// The stored anchored values are resolved against the new parent before the subtree hears of the
// change.
void RectTransform::OnParentChanged() {
  Resolve();
  UIBehaviour::SendToSubtree(GetGameObject(), &UIBehaviour::OnTransformParentChanged);
}

}  // namespace engine
