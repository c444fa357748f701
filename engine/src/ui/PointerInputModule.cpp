/*
 * Keeps one PointerEventData per pointer id and turns mouse and touch input into hover, drag and
 * selection events. The touch and mouse getters refresh a record from the current input, measuring
 * the delta from the previous position and raycasting for what lies beneath. ProcessMove and
 * ProcessDrag act on such a record, so it must be refreshed first. Records stay in pointerData_
 * until removed or cleared, and raycastResultCache_ is shared scratch space, emptied after each
 * use.
 */
#include "engine/ui/PointerInputModule.h"

#include "engine/ui/EventInterfaces.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"

namespace engine {

// Each record has its own heap allocation, so a returned reference stays valid while other ids are
// added. It ends with RemovePointerData or ClearSelection.
PointerEventData& PointerInputModule::GetPointerData(int id, bool& created) {
  auto it = pointerData_.find(id);
  created = it == pointerData_.end();
  if (created) {
    auto data = std::make_unique<PointerEventData>(GetEventSystem());
    data->pointerId = id;
    it = pointerData_.emplace(id, std::move(data)).first;
  }
  it->second->eventSystem = GetEventSystem();
  return *it->second;
}

// When data is the stored record itself, this destroys it, so the caller must not use the
// reference afterwards.
void PointerInputModule::RemovePointerData(const PointerEventData& data) { pointerData_.erase(data.pointerId); }

PointerEventData* PointerInputModule::GetLastPointerEventData(int id) const {
  auto it = pointerData_.find(id);
  return it == pointerData_.end() ? nullptr : it->second.get();
}

// Any negative id is answered from the left mouse record. A pointer without a record is over
// nothing.
bool PointerInputModule::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* data = GetLastPointerEventData(pointerId < 0 ? kMouseLeftId : pointerId);
  return data && data->pointerEnter;
}

PointerEventData& PointerInputModule::GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released) {
  bool created = false;
  PointerEventData& data = GetPointerData(touch.fingerId, created);
  data.Reset();
  // A finger without a record counts as pressed even if its first reported phase is not Began.
  pressed = created || touch.phase == TouchPhase::Began;
  released = touch.phase == TouchPhase::Canceled || touch.phase == TouchPhase::Ended;
  if (created) data.position = touch.position;
  // data.position still holds the previous position here, so the delta must be taken before the
  // next line overwrites it. A move from (100, 50) to (110, 50) gives (10, 0); a press gives zero.
  data.delta = pressed ? Vector2{} : touch.position - data.position;
  data.position = touch.position;
  data.button = InputButton::Left;
  // A cancelled touch gets an empty hit, so its release does not land on whatever lies under the
  // finger.
  if (touch.phase == TouchPhase::Canceled) {
    data.pointerCurrentRaycast = {};
  } else {
    if (EventSystem* es = GetEventSystem()) es->RaycastAll(data, raycastResultCache_);
    data.pointerCurrentRaycast = FindFirstRaycast(raycastResultCache_);
    raycastResultCache_.clear();
  }
  return data;
}

PointerInputModule::MouseState& PointerInputModule::GetMousePointerEventData() {
  const InputSource& in = Input();
  bool created = false;
  PointerEventData& left = GetPointerData(kMouseLeftId, created);
  left.Reset();
  // Seeds the position of a new record so that its first delta is zero instead of a jump from the
  // default position.
  if (created) left.position = in.MousePosition();
  left.delta = in.MousePosition() - left.position;
  left.position = in.MousePosition();
  left.scrollDelta = in.MouseScrollDelta();
  left.button = InputButton::Left;
  // One raycast serves all three buttons: the right and middle records below copy this hit, the
  // position and the delta, but not the scroll.
  if (EventSystem* es = GetEventSystem()) es->RaycastAll(left, raycastResultCache_);
  const RaycastResult hit = FindFirstRaycast(raycastResultCache_);
  left.pointerCurrentRaycast = hit;
  raycastResultCache_.clear();

  const int ids[3] = {kMouseLeftId, kMouseRightId, kMouseMiddleId};
  const InputButton buttons[3] = {InputButton::Left, InputButton::Right, InputButton::Middle};
  for (int i = 0; i < 3; ++i) {
    PointerEventData& d = i == 0 ? left : GetPointerData(ids[i], created);
    if (i > 0) {
      d.Reset();
      d.position = left.position;
      d.delta = left.delta;
      d.scrollDelta = {};
      d.button = buttons[i];
      d.pointerCurrentRaycast = hit;
    }
    // The state holds plain pointers to the records, so it must be used before any of them is
    // removed.
    mouseState_.buttons[i] = {in.GetMouseButtonDown(i), in.GetMouseButtonUp(i), &d};
  }
  return mouseState_;
}

void PointerInputModule::ProcessMove(PointerEventData& data) {
  HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.Get());
}

bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold) {
  if (!useDragThreshold) return true;
  const Vector2 d = pressPos - currentPos;
  // Compares squares to avoid a root, and reaching the threshold exactly is enough: with 10, a
  // move of (6, 8) gives 100 >= 100 and starts the drag.
  return d.x * d.x + d.y * d.y >= threshold * threshold;
}

void PointerInputModule::ProcessDrag(PointerEventData& data) {
  if (!data.IsPointerMoving() || !data.pointerDrag) return;
  EventSystem* es = GetEventSystem();
  const float threshold = es ? static_cast<float>(es->pixelDragThreshold) : 10.0f;
  if (!data.dragging && ShouldStartDrag(data.pressPosition, data.position, threshold, data.useDragThreshold)) {
    // OnBeginDrag runs while dragging is still false. OnDrag follows in the same call, so the
    // first drag frame delivers both.
    ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IBeginDragHandler::OnBeginDrag);
    data.dragging = true;
  }
  if (!data.dragging) return;
  // A press that turned into a drag is no longer a press.
  if (data.PointerPress() != data.pointerDrag.Get()) {
    // The pressed object gets its up event before the press is cleared. If the press and the drag
    // belong to the same object, this block is skipped and the press survives.
    ExecuteEvents::Execute(data.PointerPress(), data, &IPointerUpHandler::OnPointerUp);
    data.eligibleForClick = false;
    data.SetPointerPress(nullptr);
    data.rawPointerPress = nullptr;
  }
  ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IDragHandler::OnDrag);
}

// Compares select handlers, not the raw hit object, so a hit that resolves to the selected object
// keeps the selection. It only clears; selecting the new object is left to others.
void PointerInputModule::DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data) {
  EventSystem* es = GetEventSystem();
  if (!es) return;
  GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
  if (selectHandler != es->CurrentSelectedGameObject()) es->SetSelectedGameObject(nullptr, &data);
}

void PointerInputModule::ClearSelection() {
  BaseEventData& data = GetBaseEventData();
  // Hover exits are sent while the records still exist; clearing first would leave nothing to tell
  // which objects were hovered.
  for (auto& [id, pointer] : pointerData_) HandlePointerExitAndEnter(*pointer, nullptr);
  pointerData_.clear();
  if (EventSystem* es = GetEventSystem()) es->SetSelectedGameObject(nullptr, &data);
}

}  // namespace engine
