// A button: a left click or a submit while selected fires onClick, if the button is active and
// interactable. A submit shows the pressed state for the fade duration.
// Thread rules: main thread only.
#pragma once

#include "engine/Component.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  UIEvent<> onClick;

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;

 protected:
  void Press();

 private:
  Coroutine submitFade_;
};

}  // namespace engine
