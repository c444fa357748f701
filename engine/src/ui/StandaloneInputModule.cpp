/*
 * Turns polled mouse, touch, axis and button input into UI events. Process runs once the module is
 * active: it updates the selected object, handles touches or else the mouse, then sends move and
 * submit events unless an earlier step used the event. Press and release handling is shared by
 * touch and mouse through HandlePress, HandleReleaseUpClickDrop and EndDrag, which pass state
 * along in the pointer's event data. UpdateModule samples the mouse position that
 * ShouldActivateModule compares.
 */
#include "engine/ui/StandaloneInputModule.h"

#include <cmath>

#include "engine/Application.h"
#include "engine/Time.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"

namespace engine {

namespace {
constexpr double kDoubleClickSeconds = 0.3;
}

// When true, the module stops handling input while the event system is unfocused; otherwise it
// carries on in the background.
bool StandaloneInputModule::ShouldIgnoreEventsOnNoFocus() const { return Application::Platform() == 0; }

void StandaloneInputModule::UpdateModule() {
  EventSystem* es = GetEventSystem();
  if (es && !es->IsFocused() && ShouldIgnoreEventsOnNoFocus()) {
    // A drag in progress is finished on losing focus, so its handler still gets the end-drag
    // event.
    if (inputPointerEvent_ && inputPointerEvent_->pointerDrag && inputPointerEvent_->dragging)
      ReleaseMouse(*inputPointerEvent_, inputPointerEvent_->pointerCurrentRaycast.gameObject.Get());
    // Must follow ReleaseMouse, which stores the pointer again.
    inputPointerEvent_ = nullptr;
    return;
  }
  lastMousePosition_ = mousePosition_;
  mousePosition_ = Input().MousePosition();
}

// Any button press, axis deflection, mouse movement or touch is enough to activate the module,
// provided the base class agrees.
bool StandaloneInputModule::ShouldActivateModule() const {
  if (!PointerInputModule::ShouldActivateModule()) return false;
  const InputSource& in = Input();
  bool should = forceModuleActive || in.GetButtonDown(submitButton) || in.GetButtonDown(cancelButton);
  should |= std::fabs(in.GetAxisRaw(horizontalAxis)) > 0 || std::fabs(in.GetAxisRaw(verticalAxis)) > 0;
  const Vector2 moved = mousePosition_ - lastMousePosition_;
  should |= moved.x * moved.x + moved.y * moved.y > 0;
  should |= in.GetMouseButtonDown(0) || in.GetMouseButtonDown(1) || in.GetMouseButtonDown(2);
  should |= in.TouchCount() > 0;
  return should;
}

void StandaloneInputModule::ActivateModule() {
  EventSystem* es = GetEventSystem();
  if (!es || (!es->IsFocused() && ShouldIgnoreEventsOnNoFocus())) return;
  // Making both positions equal stops the distance travelled before activation from counting as
  // movement.
  mousePosition_ = lastMousePosition_ = Input().MousePosition();
  // An existing selection is kept; the configured first object is only the fallback.
  GameObject* toSelect = es->CurrentSelectedGameObject();
  if (!toSelect) toSelect = es->firstSelectedGameObject.Get();
  es->SetSelectedGameObject(toSelect, &GetBaseEventData());
}

void StandaloneInputModule::DeactivateModule() {
  inputPointerEvent_ = nullptr;
  ClearSelection();
}

void StandaloneInputModule::Process() {
  EventSystem* es = GetEventSystem();
  if (!es || (!es->IsFocused() && ShouldIgnoreEventsOnNoFocus())) return;
  bool used = SendUpdateEventToSelectedObject();
  // Touches take precedence: while there is one, the mouse is not processed.
  if (!ProcessTouchEvents() && Input().MousePresent()) ProcessMouseEvent();
  if (es->sendNavigationEvents) {
    if (!used) used |= SendMoveEventToSelectedObject();
    // Submit and cancel are skipped when the update or the move event was used.
    if (!used) SendSubmitEventToSelectedObject();
  }
}

bool StandaloneInputModule::ProcessTouchEvents() {
  const InputSource& in = Input();
  for (int i = 0; i < in.TouchCount(); ++i) {
    const Touch touch = in.GetTouch(i);
    if (touch.type == TouchType::Indirect) continue;
    bool pressed = false, released = false;
    PointerEventData& data = GetTouchPointerEventData(touch, pressed, released);
    ProcessTouchPress(data, pressed, released);
    if (!released) {
      ProcessMove(data);
      ProcessDrag(data);
    } else {
      // ProcessTouchPress has already cleared inputPointerEvent_ for a released touch, so it does
      // not keep pointing at the data dropped here.
      RemovePointerData(data);
    }
  }
  // Counts indirect touches too, although the loop skips them, so they also hold back mouse
  // handling.
  return in.TouchCount() > 0;
}

// Records where and on what a press began, sends pointer-down, and works out the click and drag
// targets that the release will need.
void StandaloneInputModule::HandlePress(PointerEventData& data, GameObject* currentOverGo) {
  data.eligibleForClick = true;
  data.delta = {};
  data.dragging = false;
  data.useDragThreshold = true;
  data.pressPosition = data.position;
  // Has to be set before the pointer-down event below, because a handler such as Slider takes its
  // event camera from this raycast.
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  DeselectIfSelectionChanged(currentOverGo, data);

  GameObject* newPressed = ExecuteEvents::ExecuteHierarchy(currentOverGo, data, &IPointerDownHandler::OnPointerDown);
  GameObject* newClick = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
  // If nothing handles pointer-down, the click handler counts as the pressed object, so it still
  // receives pointer-up and can build a click count.
  if (!newPressed) newPressed = newClick;

  const double now = Time::UnscaledTime();
  if (newPressed && newPressed == data.lastPress.Get()) {
    // Measured from the previous press, before clickTime is overwritten below. Presses on one
    // object at 1.0, 1.2 and 1.6 seconds count 1, 2 and 1, since the last gap of 0.4 is too long.
    data.clickCount = now - data.clickTime < kDoubleClickSeconds ? data.clickCount + 1 : 1;
  } else {
    data.clickCount = 1;
  }
  data.SetPointerPress(newPressed);
  data.rawPointerPress = currentOverGo;
  data.pointerClick = newClick;
  data.clickTime = now;

  // The drag target is looked up separately and may be a parent of the pressed object. It is told
  // about a possible drag now, before any movement.
  data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo);
  if (data.pointerDrag) ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
  inputPointerEvent_ = &data;
}

// Pointer-up goes to the object that was pressed, wherever the pointer is now. A click also needs
// the same click handler under the pointer, so pressing one button and releasing over another
// clicks neither. The drag fields stay set for EndDrag, which must run afterwards.
void StandaloneInputModule::HandleReleaseUpClickDrop(PointerEventData& data, GameObject* currentOverGo) {
  ExecuteEvents::Execute(data.PointerPress(), data, &IPointerUpHandler::OnPointerUp);
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
  if (data.pointerClick && data.pointerClick.Get() == clickHandler && data.eligibleForClick) {
    ExecuteEvents::Execute(data.pointerClick.Get(), data, &IPointerClickHandler::OnPointerClick);
  }
  // The drop goes to what lies under the pointer, ahead of the end-drag event sent to the dragged
  // object.
  if (data.pointerDrag && data.dragging) ExecuteEvents::ExecuteHierarchy(currentOverGo, data, &IDropHandler::OnDrop);
  data.eligibleForClick = false;
  data.SetPointerPress(nullptr);
  data.rawPointerPress = nullptr;
  data.pointerClick = nullptr;
}

void StandaloneInputModule::EndDrag(PointerEventData& data, GameObject*) {
  if (data.pointerDrag && data.dragging) ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IEndDragHandler::OnEndDrag);
  data.dragging = false;
  data.pointerDrag = nullptr;
}

// Press is handled before release, so a tap that begins and ends in one frame gets both.
void StandaloneInputModule::ProcessTouchPress(PointerEventData& data, bool pressed, bool released) {
  GameObject* currentOverGo = data.pointerCurrentRaycast.gameObject.Get();
  if (pressed) {
    // A finger did not hover before it landed, so enter events are sent here, ahead of the press.
    if (data.pointerEnter.Get() != currentOverGo) {
      HandlePointerExitAndEnter(data, currentOverGo);
      data.pointerEnter = currentOverGo;
    }
    HandlePress(data, currentOverGo);
    OnPointerPressed(data);
  }
  if (released) {
    HandleReleaseUpClickDrop(data, currentOverGo);
    OnPointerReleased(data);
    EndDrag(data, currentOverGo);
    // A lifted finger is over nothing any more.
    if (data.pointerEnter) ExecuteEvents::ExecuteHierarchy(data.pointerEnter.Get(), data, &IPointerExitHandler::OnPointerExit);
    data.pointerEnter = nullptr;
    data.hovered.clear();
  }
  inputPointerEvent_ = released ? nullptr : &data;
}

// The left button's data also carries hover and scrolling; the other buttons handle just press and
// drag.
void StandaloneInputModule::ProcessMouseEvent() {
  MouseState& state = GetMousePointerEventData();
  MouseButtonEventData& left = state.buttons[0];
  currentFocusedGameObject_ = left.buttonData->pointerCurrentRaycast.gameObject;

  ProcessMousePress(left);
  ProcessMove(*left.buttonData);
  ProcessDrag(*left.buttonData);
  ProcessMousePress(state.buttons[1]);
  ProcessDrag(*state.buttons[1].buttonData);
  ProcessMousePress(state.buttons[2]);
  ProcessDrag(*state.buttons[2].buttonData);

  PointerEventData& leftData = *left.buttonData;
  if (leftData.IsScrolling()) {
    GameObject* over = leftData.pointerCurrentRaycast.gameObject.Get();
    ExecuteEvents::ExecuteHierarchy(over, leftData, &IScrollHandler::OnScroll);
  }
}

void StandaloneInputModule::ProcessMousePress(MouseButtonEventData& button) {
  PointerEventData& data = *button.buttonData;
  GameObject* currentOverGo = data.pointerCurrentRaycast.gameObject.Get();
  if (button.pressed) {
    HandlePress(data, currentOverGo);
    OnPointerPressed(data);
  }
  if (button.released) ReleaseMouse(data, currentOverGo);
}

void StandaloneInputModule::ReleaseMouse(PointerEventData& data, GameObject* currentOverGo) {
  HandleReleaseUpClickDrop(data, currentOverGo);
  OnPointerReleased(data);
  EndDrag(data, currentOverGo);
  // What the pointer is over may have changed while it was pressed.
  if (currentOverGo != data.pointerEnter.Get()) {
    HandlePointerExitAndEnter(data, nullptr);
    HandlePointerExitAndEnter(data, currentOverGo);
  }
  // Kept after the release, unlike for touch, since the mouse pointer still exists.
  inputPointerEvent_ = &data;
}

Vector2 StandaloneInputModule::GetRawMoveVector() const {
  const InputSource& in = Input();
  Vector2 move{in.GetAxisRaw(horizontalAxis), in.GetAxisRaw(verticalAxis)};
  // On the frame the button goes down, a partly ramped axis counts as full: 0.3 becomes 1 and -0.3
  // becomes -1. Zero stays zero.
  if (in.GetButtonDown(horizontalAxis)) move.x = move.x < 0 ? -1.0f : (move.x > 0 ? 1.0f : 0.0f);
  if (in.GetButtonDown(verticalAxis)) move.y = move.y < 0 ? -1.0f : (move.y > 0 ? 1.0f : 0.0f);
  return move;
}

bool StandaloneInputModule::SendUpdateEventToSelectedObject() {
  EventSystem* es = GetEventSystem();
  if (!es || !es->CurrentSelectedGameObject()) return false;
  BaseEventData& data = GetBaseEventData();
  // Runs every frame while something is selected; using the event suppresses navigation for that
  // frame.
  ExecuteEvents::Execute(es->CurrentSelectedGameObject(), data, &IUpdateSelectedHandler::OnUpdateSelected);
  return data.used;
}

// Sends a move and repeats it while the axis is held: a longer wait after the first move, then a
// steady rate. With a repeatDelay of 0.5 and 10 actions per second, moves go out at 0, just after
// 0.5, and then about every 0.1 seconds.
bool StandaloneInputModule::SendMoveEventToSelectedObject() {
  const double now = Time::UnscaledTime();
  const Vector2 movement = GetRawMoveVector();
  if (std::fabs(movement.x) < 1e-6f && std::fabs(movement.y) < 1e-6f) {
    consecutiveMoveCount_ = 0;
    return false;
  }
  // A positive dot product means less than 90 degrees from the last move, which counts as the same
  // direction.
  const bool similarDir = movement.x * lastMoveVector_.x + movement.y * lastMoveVector_.y > 0;
  if (similarDir && consecutiveMoveCount_ == 1) {
    if (now <= prevActionTime_ + repeatDelay) return false;
  } else if (now <= prevActionTime_ + 1.0 / inputActionsPerSecond) {
    return false;
  }
  AxisEventData& data = GetAxisEventData(movement.x, movement.y, 0.6f);
  if (data.moveDir != MoveDirection::None) {
    if (EventSystem* es = GetEventSystem()) ExecuteEvents::Execute(es->CurrentSelectedGameObject(), data, &IMoveHandler::OnMove);
    // A new direction restarts the count, so its first repeat waits for repeatDelay again.
    if (!similarDir) consecutiveMoveCount_ = 0;
    ++consecutiveMoveCount_;
    prevActionTime_ = now;
    lastMoveVector_ = movement;
  } else {
    consecutiveMoveCount_ = 0;
  }
  return data.used;
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject() {
  EventSystem* es = GetEventSystem();
  if (!es || !es->CurrentSelectedGameObject()) return false;
  BaseEventData& data = GetBaseEventData();
  const InputSource& in = Input();
  if (in.GetButtonDown(submitButton)) ExecuteEvents::Execute(es->CurrentSelectedGameObject(), data, &ISubmitHandler::OnSubmit);
  // Cancel is sent even if submit was used. The selected object is read again because the submit
  // handler may have changed it.
  if (in.GetButtonDown(cancelButton)) ExecuteEvents::Execute(es->CurrentSelectedGameObject(), data, &ICancelHandler::OnCancel);
  return data.used;
}

}  // namespace engine
