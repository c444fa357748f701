/*
 * Passes IsSendCallBack to the base setter as its notify flag, and calls the owner's actions after
 * the base pointer handling.
 */
#include "ui/SliderExtend.h"

#include "ui/RelayAction.h"

namespace Tavrel {

void SliderExtend::SetValue(float value) { Set(value, IsSendCallBack); }

void SliderExtend::OnPointerDown(engine::PointerEventData& eventData) {
  engine::Slider::OnPointerDown(eventData);
  CallAction(BeginDragAC);
}

void SliderExtend::OnPointerUp(engine::PointerEventData& eventData) {
  engine::Slider::OnPointerUp(eventData);
  CallAction(EndDragAC);
}

}  // namespace Tavrel
