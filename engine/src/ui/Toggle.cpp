/*
 * Switches toggles on and off and lets a group keep at most one of its registered toggles on.
 * Clicks and submits pass through InternalToggle to Set, which changes the state, asks the group,
 * then fades the graphic and reports the change. The group answers by calling back into the
 * setters of the other toggles, so a toggle's own state must be set before the group is told.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

Toggle::~Toggle() {
  if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(*this);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(*this);
  group_ = group;
  // Registration comes before the notification: the toggles being switched off look for another
  // one that is on, and must find this one in the list.
  if (group && IsActive()) group->RegisterToggle(*this);
  if (group && isOn_ && IsActive()) group->NotifyToggleOn(*this);
}

void Toggle::Set(bool on, bool sendCallback) {
  if (on == isOn_) return;
  const bool was = isOn_;
  isOn_ = on;
  ToggleGroup* g = group_.Get();
  if (g && g->IsActive() && IsActive()) {
    // Turning on switches the others off. Turning off the last one in a group that forbids it
    // flips the state back on, so the check below sees no change and no callback runs.
    if (isOn_ || (!g->AnyTogglesOn() && !g->AllowSwitchOff())) {
      isOn_ = true;
      g->NotifyToggleOn(*this, sendCallback);
    }
  }
  if (isOn_ == was) return;  // the group kept the last toggle on: nothing changed
  PlayEffect(toggleTransition == ToggleTransition::None);
  if (sendCallback) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect(bool instant) {
  if (Graphic* g = graphic.Get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::InternalToggle() {
  if (!IsActive() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left) return;
  InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) { InternalToggle(); }

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.Get()) g->RegisterToggle(*this);
  PlayEffect(true);
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(*this);
  Selectable::OnDisable();
}

// ---- ToggleGroup --------------------------------------------------------------------------

void ToggleGroup::RegisterToggle(Toggle& t) {
  if (std::find(toggles_.begin(), toggles_.end(), &t) == toggles_.end()) toggles_.push_back(&t);
}

void ToggleGroup::UnregisterToggle(Toggle& t) { std::erase(toggles_, &t); }

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
  // A copy, because callbacks run by the setters may register or unregister toggles.
  const std::vector<Toggle*> list = toggles_;
  for (Toggle* t : list) {
    if (t == &toggle) continue;
    if (sendCallback) {
      t->SetIsOn(false);
    } else {
      t->SetIsOnWithoutNotify(false);
    }
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Toggle* t) { return t->IsOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : toggles_)
    if (t->IsOn()) out.push_back(t);
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  const bool old = allowSwitchOff_;
  // Lifted for the loop only; otherwise the last toggle still on would turn itself back on in Set.
  allowSwitchOff_ = true;
  const std::vector<Toggle*> list = toggles_;
  for (Toggle* t : list) {
    if (sendCallback) {
      t->SetIsOn(false);
    } else {
      t->SetIsOnWithoutNotify(false);
    }
  }
  allowSwitchOff_ = old;
}

void ToggleGroup::EnsureValidState() {
  // With none on, the first registered toggle is chosen. With several on, the loop at the end
  // keeps the earliest registered and turns the others off without callbacks.
  if (!allowSwitchOff_ && !AnyTogglesOn() && !toggles_.empty()) {
    toggles_.front()->SetIsOn(true);
    NotifyToggleOn(*toggles_.front());
  }
  const std::vector<Toggle*> on = ActiveToggles();
  for (size_t i = 1; i < on.size(); ++i) on[i]->SetIsOnWithoutNotify(false);
}

}  // namespace engine
