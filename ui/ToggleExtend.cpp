/*
 * Extends the toggle's pointer handlers: each runs the base handling first and then an action, so
 * the action meets the state that the base handler left.
 */
#include "ui/ToggleExtend.h"

#include "ui/RelayAction.h"

namespace Tavrel {

void ToggleExtend::OnPointerEnter(engine::PointerEventData& eventData) {
  engine::Toggle::OnPointerEnter(eventData);
  CallAction(AC_OnPointerEnter);
}

void ToggleExtend::OnPointerExit(engine::PointerEventData& eventData) {
  engine::Toggle::OnPointerExit(eventData);
  CallAction(AC_OnPointerExit);
}

void ToggleExtend::OnPointerUp(engine::PointerEventData& eventData) {
  engine::Toggle::OnPointerUp(eventData);
  CallAction(AC_OnPointerExit);
}

}  // namespace Tavrel
