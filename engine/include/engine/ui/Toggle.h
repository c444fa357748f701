// A toggle: a left click or a submit flips it (if active and interactable) and fires
// onValueChanged with the new state; its checkmark graphic fades in and out. In a group,
// turning one on turns the others off.
// Thread rules: main thread only.
#pragma once

#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  enum class ToggleTransition { None, Fade };

  ToggleTransition toggleTransition = ToggleTransition::Fade;
  Handle<Graphic> graphic;  // the checkmark
  UIEvent<bool> onValueChanged;

  ~Toggle() override;

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* Group() const { return group_.Get(); }
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool sendCallback);
  void PlayEffect(bool instant);
  void InternalToggle();

  bool isOn_ = false;
  Handle<ToggleGroup> group_;
};

}  // namespace engine
