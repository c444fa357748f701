/*
 * Passes pointer events and frame hooks straight on to the matching actions. The handlers keep no
 * state, so the order of the actions is the order in which the engine calls them.
 */
#include "ui/UI_InterfaceExtend.h"

#include "ui/RelayAction.h"

namespace Tavrel {

void UI_InterfaceExtend::OnPointerDown(engine::PointerEventData& eventData) { CallAction(AC_PointerDown, eventData); }
void UI_InterfaceExtend::OnPointerUp(engine::PointerEventData& eventData) { CallAction(AC_PointerUp, eventData); }
void UI_InterfaceExtend::OnBeginDrag(engine::PointerEventData& eventData) { CallAction(AC_BeginDrag, eventData); }
void UI_InterfaceExtend::OnDrag(engine::PointerEventData& eventData) { CallAction(AC_Drag, eventData); }
void UI_InterfaceExtend::OnEndDrag(engine::PointerEventData& eventData) { CallAction(AC_EndDrag, eventData); }
void UI_InterfaceExtend::OnScroll(engine::PointerEventData& eventData) { CallAction(AC_Scroll, eventData); }
// Runs once, so an AC_Start assigned after that is not called.
void UI_InterfaceExtend::Start() { CallAction(AC_Start); }
void UI_InterfaceExtend::Update() { CallAction(AC_Update); }

}  // namespace Tavrel
