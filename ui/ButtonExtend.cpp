/*
 * Each override hands the event to engine::Button and then passes the matching action to
 * CallAction, so an action already sees the button's updated state.
 */
#include "ui/ButtonExtend.h"

#include "ui/RelayAction.h"

namespace Tavrel {

void ButtonExtend::OnPointerEnter(engine::PointerEventData& eventData) {
  engine::Button::OnPointerEnter(eventData);
  CallAction(AC_OnPointerEnter);
}

void ButtonExtend::OnPointerExit(engine::PointerEventData& eventData) {
  engine::Button::OnPointerExit(eventData);
  CallAction(AC_OnPointerExit);
}

void ButtonExtend::OnDisable() {
  engine::Button::OnDisable();
  CallAction(AC_OnPointerExit);
}

}  // namespace Tavrel
