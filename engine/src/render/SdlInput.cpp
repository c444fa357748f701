/*
 * Translates SDL events into calls on an InputSource and keeps no state of its own. Feed picks the
 * conversion by event type: mouse and touch positions move from SDL's top-left origin to a
 * lower-left one, while buttons and keys go through lookup functions. Its result tells whether the
 * event is of an input type, not whether the input changed, so an unmapped key or a made-up mouse
 * event still yields true.
 */
#include "engine/render/SdlInput.h"

#include <SDL.h>

namespace engine {

namespace {

// Left, right and middle, as the input source numbers them; -1 for the others.
int Button(uint8_t sdlButton) {
  // SDL counts the middle button before the right one, so the order is mapped by name and not by
  // subtracting one.
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// The centre of pixel (x, y) counted from the top-left, in screen space from the lower-left.
Vector2 FromTop(float x, float y, int screenHeight) { return {x + 0.5f, static_cast<float>(screenHeight) - y - 0.5f}; }

// Finger ids are 64-bit in SDL; the input source keys touches by int.
int Finger(SDL_FingerID id) { return static_cast<int>(id & 0x7fffffff); }

}  // namespace

// Letters and digits are mapped by offset: SDLK_c lies two past SDLK_a and gives the code two past
// KeyCode::A. This holds only while those KeyCode runs stay consecutive and in order. Keys outside
// the list become None, which Feed drops.
KeyCode SdlInput::Key(int k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  switch (k) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    default: return KeyCode::None;
  }
}

bool SdlInput::Feed(const SDL_Event& e, InputSource& input, int screenWidth, int screenHeight) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      // SDL can make mouse events out of touches. The finger cases below already handle the touch,
      // so passing these on would count it twice.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      input.MoveMouse(FromTop(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), screenHeight));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      const int button = Button(e.button.button);
      if (button < 0) return true;
      // The press lands where the button went down, even without a move before it.
      input.MoveMouse(FromTop(static_cast<float>(e.button.x), static_cast<float>(e.button.y), screenHeight));
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        input.PressMouse(button);
      } else {
        input.ReleaseMouse(button);
      }
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      // A flipped wheel reports its values with the opposite sign; multiplying by -1 undoes that.
      // The precise values keep fractions of a notch.
      const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.ScrollMouse({e.wheel.preciseX * sign, e.wheel.preciseY * sign});
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are fractions of the window: y 0.2 in a height of 50 gives 0.8 * 50 = 40
      // from the bottom. No half pixel is added, unlike for the mouse.
      const Vector2 p{e.tfinger.x * static_cast<float>(screenWidth), (1.0f - e.tfinger.y) * static_cast<float>(screenHeight)};
      const int id = Finger(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) {
        input.BeginTouch(id, p);
      } else if (e.type == SDL_FINGERMOTION) {
        input.MoveTouch(id, p);
      } else {
        input.EndTouch(id);
      }
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const KeyCode key = Key(e.key.keysym.sym);
      if (key == KeyCode::None) return true;
      if (e.type == SDL_KEYDOWN) {
        // The modifiers come from the event itself, and each mask covers the left and the right
        // key. Repeats of a held key arrive as further key-downs and are passed on as presses.
        const uint16_t mod = e.key.keysym.mod;
        input.PressKey(key, (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0);
      } else {
        input.ReleaseKey(key);
      }
      return true;
    }
    case SDL_TEXTINPUT:
      input.TypeText(e.text.text);
      return true;
    default:
      return false;
  }
}

}  // namespace engine
