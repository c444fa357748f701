// The input the interface reads: mouse, touches and keys, frame by frame. Whoever produces
// input (a window backend, a test script) feeds events in at any time between frames; the UI
// system fixes them as the state of the next frame at its start (before the input module runs).
// Events are applied in order; one that would undo what this frame already holds (a release
// of a button pressed in this frame, the end of a touch that began in it, a press after a
// release) waits for the next frame, with everything fed after it. So a scripted press and
// release fed together become two frames: pressed, then released.
// Positions are screen pixels from the lower-left corner, y up.
// Thread rules: main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class KeyCode {
  None, Backspace, Tab, Return, Escape, Space, Delete, UpArrow, DownArrow, LeftArrow, RightArrow, Home, End,
  PageUp, PageDown, KeypadEnter, LeftShift, RightShift, LeftControl, RightControl,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
enum class TouchType { Direct, Indirect, Stylus };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
  TouchType type = TouchType::Direct;
};

// A key press of this frame (with the modifiers held), or typed text when `text` is set.
struct KeyEvent {
  KeyCode key = KeyCode::None;
  bool shift = false;
  bool control = false;
  std::string text;
};

class InputSource {
 public:
  static constexpr int kMouseButtons = 3;  // left, right, middle

  // ---- feeding (applied at the start of the next frame) ----
  void MoveMouse(Vector2 position);
  void PressMouse(int button);
  void ReleaseMouse(int button);
  void ScrollMouse(Vector2 delta);
  void BeginTouch(int fingerId, Vector2 position, TouchType type = TouchType::Direct);
  void MoveTouch(int fingerId, Vector2 position);
  void EndTouch(int fingerId);
  void CancelTouch(int fingerId);
  // A key goes down (a repeat of a held key counts as another press); modifiers as held.
  void PressKey(KeyCode key, bool shift = false, bool control = false);
  void ReleaseKey(KeyCode key);
  void TypeText(std::string utf8);
  void SetMousePresent(bool present) { mousePresent_ = present; }

  // Fixes the fed events as this frame's state; the UI system calls it once a frame.
  void BeginFrame();

  // ---- this frame's state ----
  bool MousePresent() const { return mousePresent_; }
  Vector2 MousePosition() const { return mousePosition_; }
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vector2 MouseScrollDelta() const { return scroll_; }
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  // "Horizontal" (right and D +1, left and A -1) and "Vertical" (up and W +1, down and S -1)
  // from held keys; other names give 0.
  float GetAxisRaw(const std::string& axis) const;
  // "Submit" (Return, keypad Enter) and "Cancel" (Escape) pressed this frame; for an axis
  // name, one of its keys pressed this frame.
  bool GetButtonDown(const std::string& button) const;
  // Key presses and typed text of this frame, in order.
  const std::vector<KeyEvent>& KeyEvents() const { return keyEvents_; }

  // The text clipboard that text fields copy to and paste from.
  const std::string& Clipboard() const { return clipboard_; }
  void SetClipboard(std::string text) { clipboard_ = std::move(text); }

 private:
  struct Fed {
    enum Kind { MouseMove, MouseDown, MouseUp, Scroll, TouchBegin, TouchMove, TouchEnd, TouchCancel, KeyDown, KeyUp, Text };
    Kind kind = MouseMove;
    int id = 0;
    Vector2 v;
    TouchType touchType = TouchType::Direct;
    KeyEvent key;
  };
  static Fed Event(Fed::Kind kind, int id, Vector2 v);
  // Applies one event to this frame; false when it must wait for the next frame.
  bool Apply(const Fed& e);
  Touch* FindTouch(int fingerId);
  static size_t KeyIndex(KeyCode k) { return static_cast<size_t>(k); }
  static bool KeyFlag(const bool* flags, KeyCode key);

  std::vector<Fed> fed_;
  bool mousePresent_ = true;
  Vector2 mousePosition_;
  bool held_[kMouseButtons] = {};
  bool down_[kMouseButtons] = {};
  bool up_[kMouseButtons] = {};
  Vector2 scroll_;
  std::vector<Touch> touches_;
  std::vector<int> touchesEnded_;  // fingers whose touch ended this frame
  bool keyHeld_[static_cast<size_t>(KeyCode::Count)] = {};
  bool keyDown_[static_cast<size_t>(KeyCode::Count)] = {};
  bool keyUp_[static_cast<size_t>(KeyCode::Count)] = {};
  std::vector<KeyEvent> keyEvents_;
  std::string clipboard_;
};

}  // namespace engine
