// The app's pointer input module: the toolkit's standard rules for touches, the mouse and
// navigation, plus a horizontal swipe detector. Every press notes its screen position in
// m_StartPos, every release (after its pointer-up, click and drop) notes m_EndPos and then,
// if isDetection is on and the release lies m_offset pixels or more along x from the press
// (with the default -500: at least 500 pixels to the left), calls AC_CloseApp. Only x counts;
// with two fingers the last press and the last release are compared.
//
// Unlike the standard module it is active whenever it is enabled on an active object (no
// forcing, no conditions), does nothing when it becomes active or inactive (no first
// selection, no clearing), and has no per-frame update of its own: it does not track the mouse
// between frames or end a mouse drag when the application loses the focus.
// Thread rules: main thread only; AC_CloseApp runs inside the event processing of the frame.
#pragma once

#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/ui/StandaloneInputModule.h"

namespace Tavrel {

class CustomInputModule : public engine::StandaloneInputModule {
 public:
  // The standard module's settings under this module's names.
  std::string& m_HorizontalAxis = horizontalAxis;
  std::string& m_VerticalAxis = verticalAxis;
  std::string& m_SubmitButton = submitButton;
  std::string& m_CancelButton = cancelButton;
  float& m_InputActionsPerSecond = inputActionsPerSecond;
  float& m_RepeatDelay = repeatDelay;

  engine::Vector2 m_StartPos;
  engine::Vector2 m_EndPos;
  float m_offset = -500;
  bool isDetection = true;
  std::function<void()> AC_CloseApp;

  bool ShouldActivateModule() const override { return IsActive(); }
  void ActivateModule() override {}
  void DeactivateModule() override {}
  void UpdateModule() override {}

 protected:
  void OnPointerPressed(engine::PointerEventData& data) override;
  void OnPointerReleased(engine::PointerEventData& data) override;

 private:
  void _CheckSwipe();
};

}  // namespace Tavrel
