// The records the event system hands to event handlers: the base record (the event system,
// a used flag), the pointer record (position, press position, delta, button, scroll delta,
// the objects it entered, pressed and drags, click count and time) and the navigation record.
// Objects are held by handle: one destroyed meanwhile reads as null.
// Thread rules: main thread only.
#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class BaseInputModule;
class Canvas;
class EventSystem;
class GraphicRaycaster;

class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* es) : eventSystem(es) {}
  virtual ~BaseEventData() = default;

  EventSystem* eventSystem;
  bool used = false;
  void Use() { used = true; }
  void Reset() { used = false; }
  // The event system's current selection.
  GameObject* SelectedObject() const;
};

// One hit of a raycast.
struct RaycastResult {
  Handle<GameObject> gameObject;
  GraphicRaycaster* module = nullptr;
  Canvas* canvas = nullptr;  // the canvas whose draw order the hit is part of
  float distance = 0;
  int index = 0;
  int depth = 0;
  int sortingOrder = 0;
  Vector2 screenPosition;
  Vector3 worldPosition;
  bool IsValid() const { return static_cast<bool>(gameObject); }
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };
enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class PointerEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;

  int pointerId = -1;
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  Vector2 scrollDelta;
  double clickTime = 0;  // unscaled seconds of the last press
  int clickCount = 0;
  InputButton button = InputButton::Left;
  Handle<GameObject> pointerEnter;
  Handle<GameObject> rawPointerPress;
  Handle<GameObject> pointerDrag;
  Handle<GameObject> pointerClick;
  Handle<GameObject> lastPress;  // the press before the current one
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  std::vector<Handle<GameObject>> hovered;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;

  GameObject* PointerPress() const { return pointerPress_.Get(); }
  // Setting a new press keeps the old one as lastPress.
  void SetPointerPress(GameObject* go) {
    if (pointerPress_.Get() == go) return;
    lastPress = pointerPress_;
    pointerPress_ = go;
  }
  bool IsPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0; }
  bool IsScrolling() const { return scrollDelta.x * scrollDelta.x + scrollDelta.y * scrollDelta.y > 0; }

 private:
  Handle<GameObject> pointerPress_;
};

class AxisEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;
  Vector2 moveVector;
  MoveDirection moveDir = MoveDirection::None;
};

}  // namespace engine
