// A toggle that tells its owner when the pointer enters and leaves it, after the toggle's own
// handling. Releasing the pointer on it also calls the exit action (the toggle has no action of
// its own for the release); the toggle still flips through its click handling as usual.
// Unassigned actions are skipped.
// Thread rules: main thread only; actions run inside the event processing of the frame.
#pragma once

#include <functional>

#include "engine/ui/Toggle.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class ToggleExtend : public engine::Toggle {
 public:
  ToggleExtend() { EnsureUiCopiers(); }

  std::function<void()> AC_OnPointerEnter;
  std::function<void()> AC_OnPointerExit;

  void OnPointerEnter(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
};

}  // namespace Tavrel
