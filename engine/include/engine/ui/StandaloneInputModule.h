// The standard pointer input module: touches, else the mouse (left, right and middle buttons,
// moves, drags, the wheel), then navigation (move events from the axes, repeating after a
// delay; submit and cancel).
//
// Press: the pointer-down goes to the first object up from the hit that handles it (or else
// handles clicks), selection changes, clicks within 0.3 s on the same object count up, and
// the object that handles drags hears of a potential drag. Release: pointer-up to the pressed
// object, a click when released over the object that takes the click, a drop on what is under
// the pointer when dragging, then the end of the drag; a touch also exits what it entered.
// Derived modules hear of every press (OnPointerPressed, after the press was handled) and
// every release (OnPointerReleased, after pointer-up, click and drop, before the drag ends).
// Thread rules: main thread only.
#pragma once

#include <string>

#include "engine/ui/PointerInputModule.h"

namespace engine {

class StandaloneInputModule : public PointerInputModule {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  std::string submitButton = "Submit";
  std::string cancelButton = "Cancel";
  float inputActionsPerSecond = 10.0f;
  float repeatDelay = 0.5f;
  bool forceModuleActive = false;

  void UpdateModule() override;
  bool ShouldActivateModule() const override;
  void ActivateModule() override;
  void DeactivateModule() override;
  void Process() override;

 protected:
  // On a desktop platform, no events while the application has no focus.
  bool ShouldIgnoreEventsOnNoFocus() const;
  bool ProcessTouchEvents();
  virtual void ProcessTouchPress(PointerEventData& data, bool pressed, bool released);
  void ProcessMouseEvent();
  virtual void ProcessMousePress(MouseButtonEventData& button);
  bool SendUpdateEventToSelectedObject();
  bool SendMoveEventToSelectedObject();
  bool SendSubmitEventToSelectedObject();
  Vector2 GetRawMoveVector() const;
  // Ends a press (and a drag) of the mouse; also used when the focus goes.
  void ReleaseMouse(PointerEventData& data, GameObject* currentOverGo);

  virtual void OnPointerPressed(PointerEventData& data) {}
  virtual void OnPointerReleased(PointerEventData& data) {}

  double prevActionTime_ = 0;
  Vector2 lastMoveVector_;
  int consecutiveMoveCount_ = 0;
  Vector2 lastMousePosition_;
  Vector2 mousePosition_;
  Handle<GameObject> currentFocusedGameObject_;
  PointerEventData* inputPointerEvent_ = nullptr;

 private:
  void HandlePress(PointerEventData& data, GameObject* currentOverGo);
  // Pointer-up, click and drop of a release; the caller ends the drag.
  void HandleReleaseUpClickDrop(PointerEventData& data, GameObject* currentOverGo);
  void EndDrag(PointerEventData& data, GameObject* currentOverGo);
};

}  // namespace engine
