/*
 * Runs one input module per frame, keeps track of the selected object and orders raycast hits from
 * top to bottom. Enabling registers the object with UISystem, which decides which event system is
 * current; Tick does nothing for the others. Tick updates the active modules, settles which one is
 * current and lets that one process input. Disabling deactivates the current module before the
 * object is taken off the register.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/ui/BaseInputModule.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/UISystem.h"

namespace engine {

GameObject* BaseEventData::SelectedObject() const { return eventSystem ? eventSystem->CurrentSelectedGameObject() : nullptr; }

EventSystem* EventSystem::Current() {
  UISystem* s = UISystem::Find();
  return s ? s->CurrentEventSystem() : nullptr;
}

bool EventSystem::IsFocused() const { return Application::IsFocused(); }

void EventSystem::SetSelectedGameObject(GameObject* go, BaseEventData* data) {
  // Handlers run inside this call, so one that changes the selection again would leave the two
  // notices out of order; such a nested call is refused and logged.
  if (selecting_) {
    Debug::LogError("selection of \"" + (go ? go->Name() : std::string("nothing")) +
                    "\" refused: a selection change is being delivered");
    return;
  }
  if (selected_.Get() == go) return;
  BaseEventData local(this);
  BaseEventData& d = data ? *data : local;
  selecting_ = true;
  ExecuteEvents::Execute(selected_.Get(), d, &IDeselectHandler::OnDeselect);
  // Set between the two calls, so OnDeselect still finds the old object selected and OnSelect the
  // new one.
  selected_ = go;
  ExecuteEvents::Execute(go, d, &ISelectHandler::OnSelect);
  selecting_ = false;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
  results.clear();
  UISystem* s = UISystem::Find();
  if (!s) return;
  const std::vector<GraphicRaycaster*> raycasters = s->Raycasters();
  for (GraphicRaycaster* r : raycasters)
    if (r->IsActive()) r->Raycast(eventData, results);
  std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
    // Sort keys count only between two different canvases; within one, the greater depth wins,
    // then the lower index.
    if (a.canvas != b.canvas && a.canvas && b.canvas) {
      const auto ka = UISystem::SortKey(*a.canvas), kb = UISystem::SortKey(*b.canvas);
      if (ka != kb) return ka > kb;  // the canvas drawn last is on top
    }
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.index < b.index;
  });
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto* module = dynamic_cast<PointerInputModule*>(current_.Get());
  return module && module->IsPointerOverGameObject(pointerId);
}

void EventSystem::Tick() {
  if (Current() != this) return;
  std::vector<BaseInputModule*> modules;
  for (BaseInputModule* m : GetGameObject().GetComponents<BaseInputModule>())
    if (m->IsActive()) modules.push_back(m);
  for (BaseInputModule* m : modules) m->UpdateModule();

  bool changed = false;
  for (BaseInputModule* m : modules) {
    if (m->IsModuleSupported() && m->ShouldActivateModule()) {
      if (current_.Get() != m) {
        ChangeEventModule(m);
        changed = true;
      }
      break;
    }
  }
  BaseInputModule* current = current_.Get();
  if (current && !current->IsActive()) {
    ChangeEventModule(nullptr);
    current = nullptr;
  }
  // With no module asking to be active, a current one that is still active stays; with none, the
  // first supported one is taken.
  if (!current) {
    for (BaseInputModule* m : modules) {
      if (m->IsModuleSupported()) {
        ChangeEventModule(m);
        changed = true;
        break;
      }
    }
  }
  // A module switched in this frame gets its first Process on a later Tick.
  if (!changed && current_.Get()) current_.Get()->Process();
}

void EventSystem::ChangeEventModule(BaseInputModule* module) {
  if (current_.Get() == module) return;
  if (BaseInputModule* old = current_.Get()) old->DeactivateModule();
  current_ = module;
  if (module) module->ActivateModule();
}

void EventSystem::OnEnable() { UISystem::Get().AddEventSystem(*this); }

void EventSystem::OnDisable() {
  if (BaseInputModule* m = current_.Get()) {
    m->DeactivateModule();
    current_ = nullptr;
  }
  if (UISystem* s = UISystem::Find()) s->RemoveEventSystem(*this);
}

}  // namespace engine
