/*
 * Scrolls a content rect under a view by drag, wheel, inertia and an elastic spring. Input
 * handlers and LateUpdate propose an anchored position, CalculateOffset says how far it overshoots
 * the view, and SetContentAnchoredPosition applies it. These steps share the view and content
 * bounds, both in the view's local space, so UpdateBounds must run before the bounds are read.
 * LateUpdate glides or springs when no drag is on, measures velocity during one, and finally
 * reports any change.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {

float& Axis(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Axis(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far the content goes when pulled `over` past an edge of a view `size` long.
float RubberDelta(float over, float size) {
  // Grows with the pull but stays below `size`, and keeps the sign of `over`. For a 300 long view,
  // a pull of 100 gives about 46 and a pull of 200 about 80.
  return (1 - 1 / (std::fabs(over) * 0.55f / size + 1)) * size * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target`, as springs in interfaces usually are.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps the division below from dividing by zero when elasticity is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  // A polynomial approximation of exp(-x), which keeps the spring stable over long frames.
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // True when the step reached or passed the target from either side. It then stops there with
  // zero velocity, so the spring does not overshoot.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

const Camera* CameraOf(const PointerEventData& e) {
  return e.pointerPressRaycast.module ? e.pointerPressRaycast.module->EventCamera() : nullptr;
}

}  // namespace

// Falls back to the object's own rect when no viewport is set, and gives null if that transform is
// not a rect.
RectTransform* ScrollRect::ViewRect() const {
  if (RectTransform* v = viewport.Get()) return v;
  return dynamic_cast<RectTransform*>(&GetTransform());
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = ViewRect();
  RectTransform* c = content.Get();
  if (!view) return;
  const Rect vr = view->GetRect();
  viewBounds_ = {{vr.x, vr.y}, {vr.XMax(), vr.YMax()}};
  if (!c) {
    contentBounds_ = {};
    return;
  }
  // The content's corners in the view's space.
  Vector2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  // An inverted box, so the first corner replaces both ends.
  Vector2 hi{-lo.x, -lo.y};
  for (const Vector3& w : c->GetWorldCorners()) {
    const Vector3 p = view->InverseTransformPoint(w);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // Content smaller than the view counts as the view's size, placed by its pivot.
  Vector2 size = hi - lo;
  Vector2 centre = (lo + hi) * 0.5f;
  const Vector2 excess = viewBounds_.Size() - size;
  const Vector2 pivot = c->Pivot();
  if (excess.x > 0) {
    // Take a view from -150 to 150 and content from 50 to 150 with its pivot at the top (1). The
    // excess is 200, the centre moves from 100 to 0 and the size becomes 300, so the content
    // counts as fitting exactly and is not pulled anywhere.
    centre.x -= excess.x * (pivot.x - 0.5f);
    size.x = viewBounds_.Size().x;
  }
  if (excess.y > 0) {
    centre.y -= excess.y * (pivot.y - 0.5f);
    size.y = viewBounds_.Size().y;
  }
  contentBounds_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// Gives the shift that brings the content, once moved by `delta`, back over the view. It is zero
// where nothing is overshot, on a locked axis and in Unrestricted mode.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Vector2 lo = contentBounds_.min + delta, hi = contentBounds_.max + delta;
  if (horizontal) {
    const float maxOffset = viewBounds_.max.x - hi.x, minOffset = viewBounds_.min.x - lo.x;
    if (minOffset < -0.001f) offset.x = minOffset;
    else if (maxOffset > 0.001f) offset.x = maxOffset;
  }
  if (vertical) {
    const float maxOffset = viewBounds_.max.y - hi.y, minOffset = viewBounds_.min.y - lo.y;
    // The top edge is tested first. With the view's top at 150 and the content's top moved down to
    // -50, the offset is 200.
    if (maxOffset > 0.001f) offset.y = maxOffset;
    else if (minOffset < -0.001f) offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = content.Get();
  if (!c) return;
  if (!horizontal) position.x = c->AnchoredPosition().x;
  if (!vertical) position.y = c->AnchoredPosition().y;
  if (position == c->AnchoredPosition()) return;
  c->SetAnchoredPosition(position);
  UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  // Pressing on gliding content stops it, even if no drag follows.
  velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != InputButton::Left || !IsActive() || !content) return;
  RectTransform* view = ViewRect();
  UpdateBounds();
  pointerStart_ = {};
  // From where the press was, so the content stays under the finger once the drag is noticed.
  RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, e.pressPosition, CameraOf(e), pointerStart_);
  contentStart_ = content->AnchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != InputButton::Left || !IsActive() || !content) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*ViewRect(), e.position, CameraOf(e), local)) return;
  UpdateBounds();
  // Computed from the drag's start, not added up frame by frame, so resistance at an edge does not
  // build up into drift.
  Vector2 position = contentStart_ + (local - pointerStart_);
  const Vector2 offset = CalculateOffset(position - content->AnchoredPosition());
  position = position + offset;
  // The offset has already put the content back on the edge; Elastic then gives part of the pull
  // back. Pulled 200 past the top of a 300 high view, the position goes from -200 to 0 and then to
  // about -80.
  if (movementType == MovementType::Elastic) {
    for (int axis = 0; axis < 2; ++axis)
      if (Axis(offset, axis) != 0) Axis(position, axis) -= RubberDelta(Axis(offset, axis), Axis(viewBounds_.Size(), axis));
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!IsActive() || !content) return;
  UpdateBounds();
  Vector2 delta = e.scrollDelta;
  delta.y *= -1;  // the wheel turned up shows what is above
  // A view that scrolls one way takes the stronger wheel direction, so a sideways wheel also moves
  // a vertical list.
  if (vertical && !horizontal) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  if (dragging_) scrolling_ = true;
  Vector2 position = content->AnchoredPosition() + delta * scrollSensitivity;
  if (movementType == MovementType::Clamped) position = position + CalculateOffset(position - content->AnchoredPosition());
  SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (!c) return;
  UpdateBounds();
  // Unscaled time keeps scrolling alive while the game's time scale is zero.
  const float dt = Time::UnscaledDeltaTime();
  const Vector2 offset = CalculateOffset({});
  if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
    Vector2 position = c->AnchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && Axis(offset, axis) != 0) {
        float speed = Axis(velocity_, axis);
        const float smooth = scrolling_ ? elasticity * 3 : elasticity;
        Axis(position, axis) = SmoothDamp(Axis(position, axis), Axis(position, axis) + Axis(offset, axis), speed, smooth, dt);
        if (std::fabs(speed) < 1) speed = 0;
        Axis(velocity_, axis) = speed;
      } else if (inertia) {
        // The rate is the share of speed left after one second, whatever the frame length: with
        // 0.25, two half-second frames each halve the speed.
        Axis(velocity_, axis) *= std::pow(decelerationRate, dt);
        if (std::fabs(Axis(velocity_, axis)) < 1) Axis(velocity_, axis) = 0;
        Axis(position, axis) += Axis(velocity_, axis) * dt;
      } else {
        Axis(velocity_, axis) = 0;
      }
    }
    if (movementType == MovementType::Clamped) position = position + CalculateOffset(position - c->AnchoredPosition());
    SetContentAnchoredPosition(position);
  }
  // Must run before ReportIfMoved, which overwrites prevPosition_. The blend weight is ten times
  // dt: a 0.02 s frame counts for 0.2, and one of 0.1 s or longer replaces the old velocity.
  if (dragging_ && inertia && dt > 0) {
    const Vector2 now = (c->AnchoredPosition() - prevPosition_) / dt;
    const float k = std::min(1.0f, dt * 10);
    velocity_ = velocity_ + (now - velocity_) * k;
  }
  scrolling_ = false;
  ReportIfMoved();
}

// The first call only records the state; later ones invoke the event if the bounds or the position
// differ from the last recorded ones.
void ScrollRect::ReportIfMoved() {
  RectTransform* c = content.Get();
  if (!c) return;
  const bool moved = !hasPrev_ || !(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
                     c->AnchoredPosition() != prevPosition_;
  prevViewBounds_ = viewBounds_;
  prevContentBounds_ = contentBounds_;
  prevPosition_ = c->AnchoredPosition();
  const bool first = !hasPrev_;
  hasPrev_ = true;
  // The bounds are the ones LateUpdate just computed.
  if (moved && !first) onValueChanged.Invoke({NormalizedAlong(0), NormalizedAlong(1)});
}

float ScrollRect::NormalizedAlong(int axis) const {
  const float content = Axis(contentBounds_.Size(), axis), view = Axis(viewBounds_.Size(), axis);
  // With nothing hidden the division has no meaning, so the result is just one end or the other.
  if (content - view <= 0.001f) return Axis(viewBounds_.min, axis) > Axis(contentBounds_.min, axis) ? 1.0f : 0.0f;
  return (Axis(viewBounds_.min, axis) - Axis(contentBounds_.min, axis)) / (content - view);
}

float ScrollRect::HorizontalNormalizedPosition() {
  UpdateBounds();
  return NormalizedAlong(0);
}

float ScrollRect::VerticalNormalizedPosition() {
  UpdateBounds();
  return NormalizedAlong(1);
}

Vector2 ScrollRect::NormalizedPosition() {
  UpdateBounds();
  return {NormalizedAlong(0), NormalizedAlong(1)};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  SetNormalized(p.x, 0);
  SetNormalized(p.y, 1);
}

// The inverse of NormalizedAlong. With 700 hidden, a view minimum of -150 and a value of 0, the
// content's minimum goes from -850 to -150, a shift of 700. The position is set directly, so an
// axis locked for dragging can still be moved from code.
void ScrollRect::SetNormalized(float value, int axis) {
  RectTransform* c = content.Get();
  if (!c) return;
  UpdateBounds();
  const float hidden = Axis(contentBounds_.Size(), axis) - Axis(viewBounds_.Size(), axis);
  const float wantedMin = Axis(viewBounds_.min, axis) - value * hidden;
  const float shift = wantedMin - Axis(contentBounds_.min, axis);
  if (std::fabs(shift) <= 0.01f) return;
  Vector2 position = c->AnchoredPosition();
  Axis(position, axis) += shift;
  c->SetAnchoredPosition(position);
  Axis(velocity_, axis) = 0;
  UpdateBounds();
}

void ScrollRect::OnDisable() {
  // A drag cut off by disabling does not resume: OnDrag ignores events until a new OnBeginDrag.
  dragging_ = false;
  velocity_ = {};
}

}  // namespace engine
