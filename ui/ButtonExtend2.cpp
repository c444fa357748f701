/*
 * Each override lets engine::Button handle the event and then passes the matching action to
 * CallAction, so actions see the button's new state.
 */
#include "ui/ButtonExtend2.h"

#include "ui/RelayAction.h"

namespace Tavrel {

void ButtonExtend2::OnPointerEnter(engine::PointerEventData& eventData) {
  engine::Button::OnPointerEnter(eventData);
  CallAction(OnPointerEnterAC);
}

void ButtonExtend2::OnPointerExit(engine::PointerEventData& eventData) {
  engine::Button::OnPointerExit(eventData);
  CallAction(OnPointerExitAC);
}

void ButtonExtend2::OnPointerDown(engine::PointerEventData& eventData) {
  engine::Button::OnPointerDown(eventData);
  CallAction(OnPointerDownAC);
}

void ButtonExtend2::OnPointerUp(engine::PointerEventData& eventData) {
  engine::Button::OnPointerUp(eventData);
  CallAction(OnPointerUpAC);
}

// The click action doesn't depend on the button being interactable: the base then fires no
// onClick, yet OnClickAC still runs.
void ButtonExtend2::OnPointerClick(engine::PointerEventData& eventData) {
  engine::Button::OnPointerClick(eventData);
  CallAction(OnClickAC);
}

void ButtonExtend2::OnDisable() {
  engine::Button::OnDisable();
  CallAction(OnPointerExitAC);
}

}  // namespace Tavrel
