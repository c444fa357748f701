// A slider that tells its owner when a drag begins (pointer down, after the slider's own
// handling, which may move the handle) and ends (pointer up). Values set through SetValue,
// which includes every change by pressing and dragging, fire the value-changed event only when
// IsSendCallBack is true; owners that leave it false read the value at EndDragAC. Steps by
// navigation keys bypass SetValue and always fire the event. Unassigned actions are skipped.
// Thread rules: main thread only; actions run inside the event processing of the frame.
#pragma once

#include <functional>

#include "engine/ui/Slider.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class SliderExtend : public engine::Slider {
 public:
  SliderExtend() { EnsureUiCopiers(); }

  std::function<void()> BeginDragAC;
  std::function<void()> EndDragAC;
  bool IsSendCallBack = false;

  // Clamped and snapped as the slider does; fires onValueChanged only with IsSendCallBack.
  void SetValue(float value) override;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
};

}  // namespace Tavrel
