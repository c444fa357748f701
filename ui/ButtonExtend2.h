// A button that tells its owner of every pointer event it handles: enter, exit, down, up and
// click, each after the button's own handling (a click fires the button's click event first).
// Disabling it also calls the exit action, whether or not the pointer was over it.
// Unassigned actions are skipped.
// Thread rules: main thread only; actions run inside the event processing of the frame.
#pragma once

#include <functional>

#include "engine/ui/Button.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class ButtonExtend2 : public engine::Button {
 public:
  ButtonExtend2() { EnsureUiCopiers(); }

  std::function<void()> OnPointerEnterAC;
  std::function<void()> OnPointerExitAC;
  std::function<void()> OnPointerDownAC;
  std::function<void()> OnPointerUpAC;
  std::function<void()> OnClickAC;

  void OnPointerEnter(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData) override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnPointerClick(engine::PointerEventData& eventData) override;
  void OnDisable() override;
};

}  // namespace Tavrel
