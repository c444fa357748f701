/*
 * Shared groundwork for input modules: picking the input source, choosing the first valid raycast
 * hit, turning a stick vector into a direction, and sending enter and exit events as the pointer
 * moves between objects. The hover state lives in the pointer's event data: pointerEnter is the
 * innermost target, and hovered lists the objects that were sent an enter. The base and axis event
 * objects are created on first use and then reused.
 */
#include "engine/ui/BaseInputModule.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/EventInterfaces.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/UISystem.h"

namespace engine {

BaseInputModule::BaseInputModule() = default;
BaseInputModule::~BaseInputModule() = default;

InputSource& BaseInputModule::Input() const { return inputOverride_ ? *inputOverride_ : UISystem::Get().Input(); }

EventSystem* BaseInputModule::GetEventSystem() const { return GetComponent<EventSystem>(); }

// Climbs from a and returns the first object that b lies under, so the nearest shared one; null if
// either is missing or they share no ancestor.
GameObject* BaseInputModule::FindCommonRoot(GameObject* a, GameObject* b) {
  if (!a || !b) return nullptr;
  for (Transform* t = &a->GetTransform(); t; t = t->Parent()) {
    if (b->GetTransform().IsChildOf(t)) return &t->GetGameObject();
  }
  return nullptr;
}

RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& results) {
  for (const RaycastResult& r : results)
    if (r.IsValid()) return r;
  return {};
}

// Squared lengths are compared, so no root is needed. The larger axis wins and a tie goes to the
// vertical one: (0.8, 0.3) is Right, (0.5, 0.5) is Up.
MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone) {
  if (x * x + y * y < deadZone * deadZone) return MoveDirection::None;
  if (std::fabs(x) > std::fabs(y)) return x > 0 ? MoveDirection::Right : MoveDirection::Left;
  return y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

// Objects above both the old and the new target get no event. Moving from A/B/C to A/D sends exit
// to C and B, then enter to D, and A stays hovered.
void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget) {
  // The pointer left everything, or its old target is gone, so all that is still hovered gets an
  // exit.
  if (!newEnterTarget || !data.pointerEnter) {
    // The innermost first: up from what the pointer was over, then whatever else was entered.
    std::vector<GameObject*> order;
    auto hovered = [&](GameObject* go) {
      return std::any_of(data.hovered.begin(), data.hovered.end(), [&](const Handle<GameObject>& h) { return h.Get() == go; });
    };
    if (GameObject* old = data.pointerEnter.Get())
      for (Transform* t = &old->GetTransform(); t; t = t->Parent())
        if (hovered(&t->GetGameObject())) order.push_back(&t->GetGameObject());
    // Catches entries that aren't on the old target's parent chain, for instance after a
    // reparenting or when that target no longer exists.
    for (const auto& h : data.hovered)
      if (h && std::find(order.begin(), order.end(), h.Get()) == order.end()) order.push_back(h.Get());
    // Handles are taken before any handler runs, as a handler may destroy an object that is still
    // waiting for its exit.
    std::vector<Handle<GameObject>> targets(order.begin(), order.end());
    for (const auto& h : targets) ExecuteEvents::Execute(h.Get(), data, &IPointerExitHandler::OnPointerExit);
    data.hovered.clear();
    if (!newEnterTarget) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  if (data.pointerEnter.Get() == newEnterTarget) return;

  GameObject* commonRoot = FindCommonRoot(data.pointerEnter.Get(), newEnterTarget);
  if (GameObject* old = data.pointerEnter.Get()) {
    for (Transform* t = &old->GetTransform(); t; t = t->Parent()) {
      if (commonRoot && &commonRoot->GetTransform() == t) break;
      ExecuteEvents::Execute(&t->GetGameObject(), data, &IPointerExitHandler::OnPointerExit);
      // Also drops entries whose object has gone.
      std::erase_if(data.hovered, [&](const Handle<GameObject>& h) { return h.Get() == &t->GetGameObject() || !h; });
    }
  }
  // Set before the enter events, so handlers already see the new target in the data.
  data.pointerEnter = newEnterTarget;
  // Runs from the innermost object outwards and stops below the common root. Without one it goes
  // up to the top of the tree.
  for (Transform* t = &newEnterTarget->GetTransform(); t && &t->GetGameObject() != commonRoot; t = t->Parent()) {
    ExecuteEvents::Execute(&t->GetGameObject(), data, &IPointerEnterHandler::OnPointerEnter);
    data.hovered.emplace_back(&t->GetGameObject());
  }
}

// Each call resets and returns the same object, so a reference from an earlier call sees the new
// contents.
BaseEventData& BaseInputModule::GetBaseEventData() {
  if (!baseEventData_) baseEventData_ = std::make_unique<BaseEventData>(GetEventSystem());
  baseEventData_->eventSystem = GetEventSystem();
  baseEventData_->Reset();
  return *baseEventData_;
}

// Reused like the base event data. The raw vector is kept even when the dead zone makes the
// direction None.
AxisEventData& BaseInputModule::GetAxisEventData(float x, float y, float deadZone) {
  if (!axisEventData_) axisEventData_ = std::make_unique<AxisEventData>(GetEventSystem());
  axisEventData_->eventSystem = GetEventSystem();
  axisEventData_->Reset();
  axisEventData_->moveVector = {x, y};
  axisEventData_->moveDir = DetermineMoveDirection(x, y, deadZone);
  return *axisEventData_;
}

}  // namespace engine
