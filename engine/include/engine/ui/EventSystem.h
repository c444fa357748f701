// The event system: the current selection, the raycast over every active graphic raycaster,
// and the choice of the input module that turns this frame's input into events. The UI system
// ticks the current event system (the first enabled one) in the input stage of each frame:
// every input module on its object updates, the first that wants to be active becomes the
// current one (on the frame it changes, it does not process yet), and the current one
// processes the frame's input.
// Thread rules: main thread only.
#pragma once

#include <vector>

#include "engine/Object.h"
#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class BaseInputModule;

class EventSystem : public UIBehaviour {
 public:
  // The event system of the running engine; null when there is none.
  static EventSystem* Current();

  bool sendNavigationEvents = true;
  int pixelDragThreshold = 10;
  Handle<GameObject> firstSelectedGameObject;

  GameObject* CurrentSelectedGameObject() const { return selected_.Get(); }
  // Deselects the old selection and selects `go` (null clears it). Refused, with an error
  // line, while a selection change is being delivered.
  void SetSelectedGameObject(GameObject* go, BaseEventData* data = nullptr);
  bool AlreadySelecting() const { return selecting_; }
  // Whether the application has the input focus.
  bool IsFocused() const;

  // Every hit under the pointer, the topmost first.
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
  // Whether the pointer (the mouse when -1) is over an interface object.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  BaseInputModule* CurrentInputModule() const { return current_.Get(); }

  // One frame of event processing; the UI system calls it.
  void Tick();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void ChangeEventModule(BaseInputModule* module);
  Handle<GameObject> selected_;
  Handle<BaseInputModule> current_;
  bool selecting_ = false;
};

}  // namespace engine
