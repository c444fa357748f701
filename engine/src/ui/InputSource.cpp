/*
 * Collects mouse, touch, key and text input in a queue and plays it out frame by frame. The
 * feeding methods only append; BeginFrame clears the one-frame state and hands the queued events
 * in order to Apply, until one has to wait for the next frame. That keeps a quick press and
 * release visible as two frames, and everything behind a waiting event waits too, so the order is
 * kept. The query methods read the state that results, which stays the same until the next
 * BeginFrame.
 */
#include "engine/ui/InputSource.h"

#include <algorithm>

namespace engine {

namespace {
// Guards the button arrays, since button numbers are queued unchecked and also come straight from
// callers of the queries.
bool ValidButton(int b) { return b >= 0 && b < InputSource::kMouseButtons; }
}  // namespace

InputSource::Fed InputSource::Event(Fed::Kind kind, int id, Vector2 v) {
  Fed e;
  e.kind = kind;
  e.id = id;
  e.v = v;
  return e;
}

void InputSource::MoveMouse(Vector2 p) { fed_.push_back(Event(Fed::MouseMove, 0, p)); }
void InputSource::PressMouse(int button) { fed_.push_back(Event(Fed::MouseDown, button, {})); }
void InputSource::ReleaseMouse(int button) { fed_.push_back(Event(Fed::MouseUp, button, {})); }
void InputSource::ScrollMouse(Vector2 delta) { fed_.push_back(Event(Fed::Scroll, 0, delta)); }
void InputSource::BeginTouch(int id, Vector2 p, TouchType type) {
  Fed e = Event(Fed::TouchBegin, id, p);
  e.touchType = type;
  fed_.push_back(e);
}
void InputSource::MoveTouch(int id, Vector2 p) { fed_.push_back(Event(Fed::TouchMove, id, p)); }
void InputSource::EndTouch(int id) { fed_.push_back(Event(Fed::TouchEnd, id, {})); }
void InputSource::CancelTouch(int id) { fed_.push_back(Event(Fed::TouchCancel, id, {})); }

void InputSource::PressKey(KeyCode key, bool shift, bool control) {
  Fed e = Event(Fed::KeyDown, 0, {});
  e.key = KeyEvent{key, shift, control, {}};
  fed_.push_back(std::move(e));
}

void InputSource::ReleaseKey(KeyCode key) {
  Fed e = Event(Fed::KeyUp, 0, {});
  e.key.key = key;
  fed_.push_back(std::move(e));
}

void InputSource::TypeText(std::string utf8) {
  // An empty text would be queued as a key event with neither key nor text, so it is dropped here.
  if (utf8.empty()) return;
  Fed e = Event(Fed::Text, 0, {});
  e.key.text = std::move(utf8);
  fed_.push_back(std::move(e));
}

Touch* InputSource::FindTouch(int fingerId) {
  for (Touch& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

// Must run before the frame's queries. The clearing has to come before the queue is applied,
// because Apply uses the down and up flags to tell what has already happened in this frame.
void InputSource::BeginFrame() {
  // Age last frame's state.
  for (int b = 0; b < kMouseButtons; ++b) down_[b] = up_[b] = false;
  scroll_ = {};
  // An ended touch stays in the list for the frame in which it ended, so readers can see that
  // phase, and goes away here.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  touchesEnded_.clear();
  std::fill(std::begin(keyDown_), std::end(keyDown_), false);
  std::fill(std::begin(keyUp_), std::end(keyUp_), false);
  keyEvents_.clear();

  size_t applied = 0;
  while (applied < fed_.size() && Apply(fed_[applied])) ++applied;
  // The applied events are removed and the first one that had to wait becomes the head of the
  // queue.
  fed_.erase(fed_.begin(), fed_.begin() + static_cast<std::ptrdiff_t>(applied));
}

// Returns false when the event must wait for the next frame, and true when it is used up, which
// includes events ignored as invalid or redundant.
bool InputSource::Apply(const Fed& e) {
  switch (e.kind) {
    case Fed::MouseMove:
      mousePosition_ = e.v;
      return true;
    case Fed::MouseDown:
      if (!ValidButton(e.id)) return true;
      // At most one change of a button per frame: press, release and press fed together show up in
      // three successive frames.
      if (up_[e.id] || down_[e.id]) return false;
      // A press of a button already held is swallowed without a second down flag.
      if (held_[e.id]) return true;
      held_[e.id] = down_[e.id] = true;
      return true;
    case Fed::MouseUp:
      if (!ValidButton(e.id)) return true;
      if (down_[e.id] || up_[e.id]) return false;
      if (!held_[e.id]) return true;
      held_[e.id] = false;
      up_[e.id] = true;
      return true;
    case Fed::Scroll:
      // Several scroll events in a frame add up.
      scroll_ = scroll_ + e.v;
      return true;
    case Fed::TouchBegin: {
      // This must come before the search below. The ended touch is still listed under the same id,
      // and the new one would be taken for it and lost.
      if (std::find(touchesEnded_.begin(), touchesEnded_.end(), e.id) != touchesEnded_.end()) return false;
      if (FindTouch(e.id)) return true;  // already down
      touches_.push_back(Touch{e.id, e.v, {}, TouchPhase::Began, e.touchType});
      return true;
    }
    case Fed::TouchMove: {
      Touch* t = FindTouch(e.id);
      if (!t) return true;
      if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return false;
      // The delta sums the moves of the frame: from x = 0 to 3 and then to 5 gives 5, not 2.
      t->deltaPosition = t->deltaPosition + (e.v - t->position);
      t->position = e.v;
      // A new touch that moves at once keeps the phase Began, so its start is not missed.
      if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      return true;
    }
    case Fed::TouchEnd:
    case Fed::TouchCancel: {
      Touch* t = FindTouch(e.id);
      if (!t) return true;
      // A touch that began in this frame ends in the next one at the earliest, so Began is visible
      // for a whole frame.
      if (t->phase == TouchPhase::Began || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return false;
      t->phase = e.kind == Fed::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
      touchesEnded_.push_back(e.id);
      return true;
    }
    case Fed::KeyDown: {
      const size_t k = KeyIndex(e.key.key);
      // Index 0 and anything from Count up are not real keys and are ignored.
      if (k == 0 || k >= KeyIndex(KeyCode::Count)) return true;
      if (keyUp_[k]) return false;
      // Unlike a mouse press, a repeated press of a held key counts again: it sets the down flag
      // and adds another key event, so fed repeats reach a text field.
      keyHeld_[k] = keyDown_[k] = true;
      keyEvents_.push_back(e.key);
      return true;
    }
    case Fed::KeyUp: {
      const size_t k = KeyIndex(e.key.key);
      if (k == 0 || k >= KeyIndex(KeyCode::Count)) return true;
      // A release waits until the frame after its press, which also holds back any text typed
      // behind it.
      if (keyDown_[k]) return false;
      if (!keyHeld_[k]) return true;
      keyHeld_[k] = false;
      keyUp_[k] = true;
      return true;
    }
    case Fed::Text:
      // Text goes into the same list as key presses, so readers get both in the order they were
      // fed.
      keyEvents_.push_back(e.key);
      return true;
  }
  return true;
}

bool InputSource::GetMouseButton(int b) const { return ValidButton(b) && held_[b]; }
bool InputSource::GetMouseButtonDown(int b) const { return ValidButton(b) && down_[b]; }
bool InputSource::GetMouseButtonUp(int b) const { return ValidButton(b) && up_[b]; }

bool InputSource::KeyFlag(const bool* flags, KeyCode key) {
  const size_t k = KeyIndex(key);
  return k < KeyIndex(KeyCode::Count) && flags[k];
}
bool InputSource::GetKey(KeyCode key) const { return KeyFlag(keyHeld_, key); }
bool InputSource::GetKeyDown(KeyCode key) const { return KeyFlag(keyDown_, key); }
bool InputSource::GetKeyUp(KeyCode key) const { return KeyFlag(keyUp_, key); }

float InputSource::GetAxisRaw(const std::string& axis) const {
  // Either key of a pair counts once: right arrow and D together give 1, and right with left gives
  // 0.
  auto held = [&](KeyCode a, KeyCode b) { return GetKey(a) || GetKey(b); };
  if (axis == "Horizontal")
    return (held(KeyCode::RightArrow, KeyCode::D) ? 1.0f : 0.0f) - (held(KeyCode::LeftArrow, KeyCode::A) ? 1.0f : 0.0f);
  if (axis == "Vertical")
    return (held(KeyCode::UpArrow, KeyCode::W) ? 1.0f : 0.0f) - (held(KeyCode::DownArrow, KeyCode::S) ? 1.0f : 0.0f);
  return 0.0f;
}

bool InputSource::GetButtonDown(const std::string& button) const {
  if (button == "Submit") return GetKeyDown(KeyCode::Return) || GetKeyDown(KeyCode::KeypadEnter);
  if (button == "Cancel") return GetKeyDown(KeyCode::Escape);
  auto down = [&](std::initializer_list<KeyCode> keys) {
    for (KeyCode k : keys)
      if (GetKeyDown(k)) return true;
    return false;
  };
  // Tells that some key of the axis went down, in either direction; the sign has to come from
  // GetAxisRaw.
  if (button == "Horizontal") return down({KeyCode::RightArrow, KeyCode::LeftArrow, KeyCode::D, KeyCode::A});
  if (button == "Vertical") return down({KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::W, KeyCode::S});
  return false;
}

}  // namespace engine

