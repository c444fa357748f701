/*
 * Compares each release position with the last press position to detect a swipe.
 */
#include "ui/CustomInputModule.h"

#include "ui/RelayAction.h"

namespace Tavrel {

void CustomInputModule::OnPointerPressed(engine::PointerEventData& data) { m_StartPos = data.position; }

void CustomInputModule::OnPointerReleased(engine::PointerEventData& data) {
  m_EndPos = data.position;
  _CheckSwipe();
}

void CustomInputModule::_CheckSwipe() {
  // A negative m_offset means leftwards: 400 - 900 = -500 passes, 401 - 900 = -499 does not.
  if (isDetection && m_EndPos.x - m_StartPos.x <= m_offset) CallAction(AC_CloseApp);
}

}  // namespace Tavrel
