/*
 * Maps a value between two limits to the anchors of a fill and a handle, and maps pointer drags
 * and directional moves back to a value. Changes go through Set, which clamps, stores, redraws and
 * optionally notifies listeners. The press decides how a drag behaves: it records where the handle
 * was grabbed, and UpdateDrag uses that offset until the next press.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {
// The camera of the canvas the press hit (none for overlay canvases).
const Camera* PressCamera(const PointerEventData& e) {
  return e.pointerPressRaycast.module ? e.pointerPressRaycast.module->EventCamera() : nullptr;
}
}  // namespace

void Slider::SetFillRect(RectTransform* rect) {
  fillRect_ = rect;
  UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
  handleRect_ = rect;
  UpdateVisuals();
}

void Slider::SetDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}

// Clamps the stored value again without notifying listeners. The explicit redraw is needed because
// Set returns early when the value did not change, although its position did: value 5 in 0 to 10
// sits at 0.5, but in 0 to 20 at 0.25.
void Slider::SetMinValue(float v) {
  minValue_ = v;
  Set(value_, false);
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  maxValue_ = v;
  Set(value_, false);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
  wholeNumbers_ = on;
  Set(value_, false);
  UpdateVisuals();
}

float Slider::Clamped(float v) const {
  // The limits are sorted because std::clamp needs low before high, while a slider may have its
  // minimum above its maximum.
  const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  float c = std::clamp(v, lo, hi);
  if (wholeNumbers_) c = std::round(c);
  return c;
}

float Slider::Value() const { return wholeNumbers_ ? std::round(value_) : value_; }

void Slider::SetValue(float value) { Set(value, true); }

// Also works for a descending range: with minimum 10, maximum 0 and value 7 it gives -3 / -10 =
// 0.3. A range of almost no length yields 0 instead of dividing by it.
float Slider::NormalizedValue() const {
  if (std::fabs(maxValue_ - minValue_) < 1e-6f) return 0;
  return std::clamp((Value() - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(t, 0.0f, 1.0f)); }

// The value is stored and drawn before the callback, so a listener that reads the slider sees the
// new state. An unchanged value triggers no callback.
void Slider::Set(float value, bool sendCallback) {
  const float v = Clamped(value);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (sendCallback) onValueChanged.Invoke(v);
}

void Slider::UpdateVisuals() {
  const int axis = Horizontal() ? 0 : 1;
  const float t = NormalizedValue();
  if (RectTransform* fill = fillRect_.Get()) {
    Image* image = fill->GetGameObject().GetComponent<Image>();
    // A filled image shows the amount itself, so its anchors are left alone.
    if (image && image->GetType() == Image::Type::Filled) {
      image->SetFillAmount(t);
    } else {
      Vector2 lo{0, 0}, hi{1, 1};
      // The fill grows from the starting end: t = 0.25 on a horizontal slider spans x from 0 to
      // 0.25, or from 0.75 to 1 when reversed.
      if (Reversed()) {
        (axis == 0 ? lo.x : lo.y) = 1 - t;
      } else {
        (axis == 0 ? hi.x : hi.y) = t;
      }
      fill->SetAnchorMin(lo);
      fill->SetAnchorMax(hi);
    }
  }
  // Both anchors on the slider's axis meet at one point, while on the other axis they span the
  // whole parent.
  if (RectTransform* handle = handleRect_.Get()) {
    Vector2 lo{0, 0}, hi{1, 1};
    const float at = Reversed() ? 1 - t : t;
    (axis == 0 ? lo.x : lo.y) = at;
    (axis == 0 ? hi.x : hi.y) = at;
    handle->SetAnchorMin(lo);
    handle->SetAnchorMax(hi);
  }
}

// The track is the parent of the handle, or of the fill when there is no handle. The result is
// null if that parent is not a RectTransform.
RectTransform* Slider::ClickRect() const {
  if (RectTransform* h = handleRect_.Get()) return dynamic_cast<RectTransform*>(h->Parent());
  if (RectTransform* f = fillRect_.Get()) return dynamic_cast<RectTransform*>(f->Parent());
  return nullptr;
}

bool Slider::MayDrag(const PointerEventData& e) const {
  return IsActive() && IsInteractable() && e.button == InputButton::Left;
}

void Slider::UpdateDrag(const PointerEventData& e, const Camera* camera) {
  RectTransform* click = ClickRect();
  const int axis = Horizontal() ? 0 : 1;
  if (!click) return;
  const Rect r = click->GetRect();
  const float size = axis == 0 ? r.width : r.height;
  if (size <= 0) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*click, e.position, camera, local)) return;
  // Moves the origin to the rectangle's minimum corner. On a track with x = -100 and width 200, a
  // pointer at local x 0 lies 100 along; with a grab offset of 10 that gives 90 / 200 = 0.45, or
  // 0.55 when reversed.
  local = local - Vector2{r.x, r.y};
  const float along = axis == 0 ? local.x - offset_.x : local.y - offset_.y;
  const float t = std::clamp(along / size, 0.0f, 1.0f);
  SetNormalizedValue(Reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  if (!MayDrag(e)) return;
  Selectable::OnPointerDown(e);
  // Reset on every accepted press, so an offset from an earlier grab does not shift this one.
  offset_ = {};
  const Camera* camera = PressCamera(e);
  RectTransform* handle = handleRect_.Get();
  if (handle && ClickRect() && RectTransformUtility::RectangleContainsScreenPoint(*handle, e.position, camera)) {
    Vector2 local;
    // Grabbing the handle remembers the grabbed point and leaves the value alone, so the handle
    // does not jump under the pointer. A press elsewhere on the track moves the value there at
    // once.
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, e.position, camera, local)) offset_ = local;
  } else {
    UpdateDrag(e, camera);
  }
}

void Slider::OnDrag(PointerEventData& e) {
  if (!MayDrag(e)) return;
  UpdateDrag(e, PressCamera(e));
}

// A move along the slider's axis steps the value when there is no neighbour that way; other moves
// are passed to the base for navigation. Left and Down lower the value and Right and Up raise it,
// swapped when the direction is reversed.
void Slider::OnMove(AxisEventData& e) {
  if (!IsActive() || !IsInteractable()) {
    Selectable::OnMove(e);
    return;
  }
  const float step = StepSize();
  auto stepBy = [&](bool increase) { Set(Value() + (increase ? step : -step), true); };
  switch (e.moveDir) {
    case MoveDirection::Left:
      if (Horizontal() && !FindSelectableOnLeft()) stepBy(Reversed());
      else Selectable::OnMove(e);
      break;
    case MoveDirection::Right:
      if (Horizontal() && !FindSelectableOnRight()) stepBy(!Reversed());
      else Selectable::OnMove(e);
      break;
    case MoveDirection::Up:
      if (!Horizontal() && !FindSelectableOnUp()) stepBy(!Reversed());
      else Selectable::OnMove(e);
      break;
    case MoveDirection::Down:
      if (!Horizontal() && !FindSelectableOnDown()) stepBy(Reversed());
      else Selectable::OnMove(e);
      break;
    case MoveDirection::None: break;
  }
}

// Automatic navigation leaves the slider's own axis to the slider.
bool Slider::OwnsAxis(bool horizontalAxis) const {
  return navigation.mode == Navigation::Mode::Automatic && Horizontal() == horizontalAxis;
}
// Returning null on the slider's own axis is what makes OnMove step the value in Automatic mode.
// Other modes keep the base lookup, so an explicit neighbour takes precedence over stepping.
Selectable* Slider::FindSelectableOnLeft() const { return OwnsAxis(true) ? nullptr : Selectable::FindSelectableOnLeft(); }
Selectable* Slider::FindSelectableOnRight() const { return OwnsAxis(true) ? nullptr : Selectable::FindSelectableOnRight(); }
Selectable* Slider::FindSelectableOnUp() const { return OwnsAxis(false) ? nullptr : Selectable::FindSelectableOnUp(); }
Selectable* Slider::FindSelectableOnDown() const { return OwnsAxis(false) ? nullptr : Selectable::FindSelectableOnDown(); }

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Brings the stored value within the limits silently; the redraw follows because Set may return
  // early.
  Set(value_, false);
  UpdateVisuals();
}

void Slider::OnRectTransformDimensionsChange() { UpdateVisuals(); }

}  // namespace engine
