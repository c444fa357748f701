// The pointer side of input modules: one pointer record per touch (by finger) and per mouse
// button, kept from frame to frame; moves send exits and enters; drags begin once the pointer
// has moved the event system's drag threshold from where it was pressed.
// Thread rules: main thread only.
#pragma once

#include <map>
#include <memory>

#include "engine/ui/BaseInputModule.h"
#include "engine/ui/InputSource.h"

namespace engine {

class PointerInputModule : public BaseInputModule {
 public:
  static constexpr int kMouseLeftId = -1;
  static constexpr int kMouseRightId = -2;
  static constexpr int kMouseMiddleId = -3;

  // Whether the pointer (the mouse when -1) was over an interface object at its last raycast.
  bool IsPointerOverGameObject(int pointerId) const;

 protected:
  struct MouseButtonEventData {
    bool pressed = false;
    bool released = false;
    PointerEventData* buttonData = nullptr;
  };
  struct MouseState {
    MouseButtonEventData buttons[3];
  };

  PointerEventData& GetPointerData(int id, bool& created);
  void RemovePointerData(const PointerEventData& data);
  PointerEventData* GetLastPointerEventData(int id) const;
  // This frame's record of a touch, raycast at its position.
  PointerEventData& GetTouchPointerEventData(const Touch& touch, bool& pressed, bool& released);
  // This frame's records of the three mouse buttons (one position, raycast once).
  MouseState& GetMousePointerEventData();

  void ProcessMove(PointerEventData& data);
  void ProcessDrag(PointerEventData& data);
  static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
  // Clears the selection when the press lands on something that would not take it.
  void DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData& data);
  void ClearSelection();

  std::map<int, std::unique_ptr<PointerEventData>> pointerData_;

 private:
  MouseState mouseState_;
};

}  // namespace engine
