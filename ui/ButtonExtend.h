// A button that tells its owner when the pointer enters and leaves it, after the button's own
// handling. Disabling it also calls the exit action, whether or not the pointer was over it,
// so hover effects are always undone. Unassigned actions are skipped.
// Thread rules: main thread only; actions run inside the event processing of the frame.
#pragma once

#include <functional>

#include "engine/ui/Button.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class ButtonExtend : public engine::Button {
 public:
  ButtonExtend() { EnsureUiCopiers(); }

  std::function<void()> AC_OnPointerEnter;
  std::function<void()> AC_OnPointerExit;

  void OnPointerEnter(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData) override;
  void OnDisable() override;
};

}  // namespace Tavrel
