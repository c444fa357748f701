/*
 * Keeps a UI control's interaction state and turns it into a tint on its target graphic. Pointer,
 * selection and canvas-group events set flags, CurrentSelectionState reduces those flags to one
 * state, and DoStateTransition fades the graphic to that state's colour. Directional moves go the
 * other way: OnMove looks for a neighbour among the selectables registered with UISystem and asks
 * the event system to select it. OnEnable registers the control and OnDisable removes it, so a
 * disabled control is not found by that search.
 */
#include "engine/ui/Selectable.h"

#include <cmath>
#include <limits>

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {
// Alpha is multiplied along with the colour channels, so a multiplier above 1 also raises opacity.
Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }

// A zero vector comes back unchanged, which avoids a division by zero.
Vector3 Normalized(Vector3 v) {
  const float m = v.Magnitude();
  return m > 0 ? v / m : v;
}
}  // namespace

// Turning the control off first gives up the selection if this object holds it, then fades to the
// disabled colour. Setting the current value again returns early and starts no fade.
void Selectable::SetInteractable(bool on) {
  if (on == interactable_) return;
  interactable_ = on;
  if (!on) {
    if (EventSystem* es = EventSystem::Current(); es && es->CurrentSelectedGameObject() == &GetGameObject())
      es->SetSelectedGameObject(nullptr);
  }
  EvaluateAndTransitionToSelectionState();
}

// Combines the control's own switch with the cached answer of its canvas groups, which OnEnable
// and OnCanvasGroupChanged refresh.
bool Selectable::IsInteractable() const { return interactable_ && groupsAllow_; }

// The new graphic takes the current state's colour at once rather than fading in from its old one.
void Selectable::SetTargetGraphic(Graphic* graphic) {
  targetGraphic_ = graphic;
  if (IsActive()) DoStateTransition(CurrentSelectionState(), true);
}

// The order of the tests is the priority. A control that is selected and also hovered reports
// Selected, and a press on a non-interactable control still reports Disabled.
Selectable::SelectionState Selectable::CurrentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (isPointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (isPointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

// Does nothing unless colour tinting is chosen, the object is active in the hierarchy and a target
// graphic still exists.
void Selectable::DoStateTransition(SelectionState state, bool instant) {
  if (transition != Transition::ColorTint || !GetGameObject().ActiveInHierarchy()) return;
  Graphic* g = targetGraphic_.Get();
  if (!g) return;
  Color c = colors.normalColor;
  switch (state) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  g->CrossFadeColor(Scaled(c, colors.colorMultiplier), instant ? 0.0f : colors.fadeDuration, true, true);
}

// Used for state changes while the control is live, so the colour fades. OnEnable and OnDisable
// call DoStateTransition directly to switch instantly.
void Selectable::EvaluateAndTransitionToSelectionState() {
  if (!IsActive()) return;
  DoStateTransition(CurrentSelectionState(), false);
}

// Gives up while the event system is already in the middle of a selection change, so a selection
// callback cannot start a nested one.
void Selectable::Select() {
  EventSystem* es = EventSystem::Current();
  if (!es || es->AlreadySelecting()) return;
  es->SetSelectedGameObject(&GetGameObject());
}

// Searches from the border of this control's rectangle towards a world-space direction and returns
// the best-scoring selectable ahead, or null. A zero direction finds nothing, because its dot
// product with any offset is 0.
Selectable* Selectable::FindSelectable(Vector3 direction) const {
  const auto* rt = dynamic_cast<const RectTransform*>(&GetTransform());
  UISystem* system = UISystem::Find();
  if (!system) return nullptr;
  const Vector3 dir = Normalized(direction);
  const Vector3 localDir = GetTransform().Rotation().Inverse() * dir;
  Vector3 edge{};
  if (rt) {
    const Rect r = rt->GetRect();
    const float k = std::max(std::fabs(localDir.x), std::fabs(localDir.y));
    // Dividing by the larger component stretches the direction until it meets the rectangle's
    // border. For example (0.6, 0.8) becomes (0.75, 1), a point on the top edge three quarters of
    // the way from its middle to the corner.
    const Vector2 d = k > 0 ? Vector2{localDir.x / k, localDir.y / k} : Vector2{};
    edge = {r.x + r.width * 0.5f + r.width * d.x * 0.5f, r.y + r.height * 0.5f + r.height * d.y * 0.5f, 0};
  }
  const Vector3 from = GetTransform().TransformPoint(edge);
  float best = -std::numeric_limits<float>::infinity();
  Selectable* found = nullptr;
  for (Selectable* s : system->Selectables()) {
    // Candidates that could not take the selection, or that opted out of navigation, are skipped.
    if (s == this || !s->IsInteractable() || s->navigation.mode == Navigation::Mode::None || !s->IsActive()) continue;
    Vector3 centre{};
    if (const auto* srt = dynamic_cast<const RectTransform*>(&s->GetTransform())) {
      const Rect r = srt->GetRect();
      centre = {r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0};
    }
    const Vector3 to = s->GetTransform().TransformPoint(centre) - from;
    const float dot = Vector3::Dot(dir, to);
    // Drops candidates behind or exactly sideways. It also drops a zero offset, which would make
    // the division below 0 / 0.
    if (dot <= 0) continue;
    // Equals the cosine of the angle divided by the distance, so near and well-aligned candidates
    // win. Going right, an offset of (10, 0) scores 10 / 100 = 0.1, (20, 0) scores 0.05, and (5,
    // 5) scores 5 / 50 = 0.1.
    const float score = dot / Vector3::Dot(to, to);
    // The strict comparison lets the earlier entry in the list win a tie.
    if (score > best) {
      best = score;
      found = s;
    }
  }
  return found;
}

// Explicit mode returns the configured target as it is, even null or inactive, without a search.
// Otherwise the search runs if the mode is Automatic or matches the axis, with the local direction
// rotated into world space so that a rotated control navigates along its own axes.
Selectable* Selectable::FindSelectableOn(const Handle<Selectable>& explicitTarget, bool horizontalAxis, Vector3 localDir) const {
  if (navigation.mode == Navigation::Mode::Explicit) return explicitTarget.Get();
  const Navigation::Mode axisMode = horizontalAxis ? Navigation::Mode::Horizontal : Navigation::Mode::Vertical;
  if (navigation.mode == axisMode || navigation.mode == Navigation::Mode::Automatic)
    return FindSelectable(GetTransform().Rotation() * localDir);
  return nullptr;
}

Selectable* Selectable::FindSelectableOnLeft() const { return FindSelectableOn(navigation.selectOnLeft, true, {-1, 0, 0}); }
Selectable* Selectable::FindSelectableOnRight() const { return FindSelectableOn(navigation.selectOnRight, true, {1, 0, 0}); }
Selectable* Selectable::FindSelectableOnUp() const { return FindSelectableOn(navigation.selectOnUp, false, {0, 1, 0}); }
Selectable* Selectable::FindSelectableOnDown() const { return FindSelectableOn(navigation.selectOnDown, false, {0, -1, 0}); }

// Without an active target the current selection stays where it is.
void Selectable::Navigate(BaseEventData& eventData, Selectable* target) {
  if (target && target->IsActive() && eventData.eventSystem) eventData.eventSystem->SetSelectedGameObject(&target->GetGameObject(), &eventData);
}

void Selectable::OnMove(AxisEventData& eventData) {
  switch (eventData.moveDir) {
    case MoveDirection::Right: Navigate(eventData, FindSelectableOnRight()); break;
    case MoveDirection::Up: Navigate(eventData, FindSelectableOnUp()); break;
    case MoveDirection::Left: Navigate(eventData, FindSelectableOnLeft()); break;
    case MoveDirection::Down: Navigate(eventData, FindSelectableOnDown()); break;
    case MoveDirection::None: break;
  }
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left) return;
  // Selecting comes before the pressed flag is set, so state changes caused by the selection do
  // not yet see a press.
  if (IsInteractable() && navigation.mode != Navigation::Mode::None && eventData.eventSystem)
    eventData.eventSystem->SetSelectedGameObject(&GetGameObject(), &eventData);
  // Set even when the control is not interactable; CurrentSelectionState reports Disabled first,
  // and OnPointerUp clears the flag without testing interactability.
  isPointerDown_ = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left) return;
  isPointerDown_ = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  isPointerInside_ = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  isPointerInside_ = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(BaseEventData&) {
  hasSelection_ = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData&) {
  hasSelection_ = false;
  EvaluateAndTransitionToSelectionState();
}

// Keeps a graphic that was already assigned and otherwise takes one from the same object.
void Selectable::Awake() {
  if (!targetGraphic_) targetGraphic_ = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  UISystem::Get().AddSelectable(*this);
  // Must be refreshed before the state is computed below, since IsInteractable reads the cached
  // value.
  groupsAllow_ = CanvasGroup::GroupsAllowInteraction(GetTransform());
  // OnDisable cleared the flag, so it is restored here if the event system still has this object
  // selected.
  if (EventSystem* es = EventSystem::Current(); es && es->CurrentSelectedGameObject() == &GetGameObject()) hasSelection_ = true;
  DoStateTransition(CurrentSelectionState(), true);
}

void Selectable::OnDisable() {
  // Find may return null, in which case there is no list to leave.
  if (UISystem* s = UISystem::Find()) s->RemoveSelectable(*this);
  // Cleared so that a stale hover or press does not show up when the control is enabled again.
  isPointerInside_ = isPointerDown_ = hasSelection_ = false;
  DoStateTransition(SelectionState::Normal, true);
}

// A change that leaves the combined answer the same starts no new fade.
void Selectable::OnCanvasGroupChanged() {
  const bool allow = CanvasGroup::GroupsAllowInteraction(GetTransform());
  if (allow == groupsAllow_) return;
  groupsAllow_ = allow;
  EvaluateAndTransitionToSelectionState();
}

}  // namespace engine
