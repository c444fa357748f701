/*
 * Clicks with the left button and submits both go through Press, which invokes onClick if the
 * button is active and interactable. A submit also shows the pressed state briefly, since no
 * pointer is there to hold it.
 */
#include "engine/ui/Button.h"

#include "engine/Routine.h"

namespace engine {

namespace {
Routine ReturnAfter(float seconds, std::function<void()> back) {
  co_await WaitForRealSeconds(seconds);
  back();
}
}  // namespace

void Button::Press() {
  if (!IsActive() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left) return;
  Press();
}

void Button::OnSubmit(BaseEventData&) {
  Press();
  // Checked again because an onClick handler may have disabled the button.
  if (!IsActive() || !IsInteractable()) return;
  DoStateTransition(SelectionState::Pressed, false);
  // Ends an earlier wait, which would otherwise cut this pressed look short.
  StopCoroutine(submitFade_);
  submitFade_ = StartCoroutine(ReturnAfter(colors.fadeDuration, [this] { DoStateTransition(CurrentSelectionState(), false); }));
}

}  // namespace engine
