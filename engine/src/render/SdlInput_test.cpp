// SDL events in the toolkit's input terms: positions flipped to a lower-left origin, buttons,
// the wheel, touches, keys with their modifiers, typed text, and what is left out.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>

#include "engine/render/SdlInput.h"

using namespace engine;

namespace {

// Width and height differ, so a mix-up of the two axes shows in the expected positions.
constexpr int kW = 100, kH = 50;

// SDL_Event is a union whose motion and button members are laid out differently, so only the one
// that matches the type is filled. The default which of 0 stands for a real mouse, not for one
// made up from touches.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = 0, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
  }
  return e;
}

// Feed reads preciseY; the whole-number y is filled as well, with any fraction cut off. In the
// wheel case below, 2 normal and 1 flipped add up to 2 - 1 = 1.
SDL_Event Wheel(float y, Uint32 direction) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = static_cast<Sint32>(y);
  e.wheel.preciseY = y;
  e.wheel.direction = direction;
  return e;
}

SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.fingerId = id;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  return e;
}

// The event holds its text in a fixed array. SDL_strlcpy cuts to that size and ends the text with
// a zero, so samples must be short to arrive whole.
SDL_Event Typed(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  return e;
}

// One row of the table: the events are all fed before a single BeginFrame, and check then looks at
// that frame's state.
struct Case {
  const char* name;
  std::vector<SDL_Event> events;
  std::function<void(const InputSource&)> check;
};

}  // namespace

TEST(SdlInputTest, EventsBecomeTheFramesInputState) {
  const Case cases[] = {
      {"a move is the centre of the pixel, from the bottom",
       {Mouse(SDL_MOUSEMOTION, 10, 5)},
       [](const InputSource& in) { EXPECT_EQ(in.MousePosition(), (Vector2{10.5f, 44.5f})); }},
      {"a press lands where it happens",
       {Mouse(SDL_MOUSEBUTTONDOWN, 20, 49, SDL_BUTTON_LEFT)},
       [](const InputSource& in) {
         EXPECT_TRUE(in.GetMouseButtonDown(0));
         // Row 49 is the lowest of 50, so y is 50 - 49 - 0.5 = 0.5. No motion event came first:
         // the position is taken from the press.
         EXPECT_EQ(in.MousePosition(), (Vector2{20.5f, 0.5f}));
       }},
      {"right and middle buttons",
       {Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT), Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_MIDDLE)},
       [](const InputSource& in) {
         // The left button must stay up, which shows that the other two are not folded into index
         // 0.
         EXPECT_FALSE(in.GetMouseButton(0));
         EXPECT_TRUE(in.GetMouseButtonDown(1));
         EXPECT_TRUE(in.GetMouseButtonDown(2));
       }},
      {"extra buttons are left out",
       {Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_X1)},
       [](const InputSource& in) {
         for (int b = 0; b < InputSource::kMouseButtons; ++b) EXPECT_FALSE(in.GetMouseButton(b));
       }},
      {"mouse events made up from touches are left out",
       {Mouse(SDL_MOUSEMOTION, 30, 30, 0, SDL_TOUCH_MOUSEID), Mouse(SDL_MOUSEBUTTONDOWN, 30, 30, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
       [](const InputSource& in) {
         // The position is still the initial one; had the motion been passed on, it would be
         // (30.5, 19.5).
         EXPECT_EQ(in.MousePosition(), (Vector2{0, 0}));
         EXPECT_FALSE(in.GetMouseButton(0));
       }},
      {"the wheel, and a flipped wheel",
       {Wheel(2, SDL_MOUSEWHEEL_NORMAL), Wheel(1, SDL_MOUSEWHEEL_FLIPPED)},
       [](const InputSource& in) { EXPECT_EQ(in.MouseScrollDelta(), (Vector2{0, 1})); }},
      {"a touch in fractions of the window",
       {Finger(SDL_FINGERDOWN, 0.25f, 0.2f, 7)},
       [](const InputSource& in) {
         ASSERT_EQ(in.TouchCount(), 1);
         EXPECT_EQ(in.GetTouch(0).fingerId, 7);
         EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
         // x is 0.25 * 100 = 25 and y is (1 - 0.2) * 50 = 40.
         EXPECT_EQ(in.GetTouch(0).position, (Vector2{25, 40}));
       }},
      {"keys with shift and control, a repeat counts again",
       {Key(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT), Key(SDL_KEYDOWN, SDLK_v, KMOD_RCTRL), Key(SDL_KEYDOWN, SDLK_v, KMOD_RCTRL),
        Key(SDL_KEYDOWN, SDLK_KP_ENTER), Key(SDL_KEYDOWN, SDLK_F5)},
       [](const InputSource& in) {
         // Five key-downs go in and four come out. The assertion also guards the indexing below.
         ASSERT_EQ(in.KeyEvents().size(), 4u) << "F5 is no key of the toolkit";
         EXPECT_EQ(in.KeyEvents()[0].key, KeyCode::A);
         EXPECT_TRUE(in.KeyEvents()[0].shift);
         EXPECT_EQ(in.KeyEvents()[1].key, KeyCode::V);
         EXPECT_TRUE(in.KeyEvents()[1].control);
         EXPECT_FALSE(in.KeyEvents()[1].shift);
         EXPECT_EQ(in.KeyEvents()[2].key, KeyCode::V);
         // The keypad's Enter keeps its own key code, yet it has to trigger the named button too.
         EXPECT_TRUE(in.GetButtonDown("Submit"));
       }},
      {"typed text, Chinese included",
       {Typed("拳击")},
       [](const InputSource& in) {
         // One text event gives one key event, however many characters it carries.
         ASSERT_EQ(in.KeyEvents().size(), 1u);
         EXPECT_EQ(in.KeyEvents()[0].text, "拳击");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputSource input;
    // True is expected even for the events that are left out, since Feed answers for the event
    // type.
    for (const SDL_Event& e : c.events) EXPECT_TRUE(SdlInput::Feed(e, input, kW, kH));
    // Events gathered by Feed become the frame's state here, so the checks have to come after it.
    input.BeginFrame();
    c.check(input);
  }
}

TEST(SdlInputTest, ReleasesFollowAndOtherEventsAreNotInput) {
  InputSource input;
  SdlInput::Feed(Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 3), input, kW, kH);
  SdlInput::Feed(Key(SDL_KEYDOWN, SDLK_LEFT), input, kW, kH);
  // The presses get a frame of their own, so that the releases below end something already begun
  // in an earlier frame.
  input.BeginFrame();
  SdlInput::Feed(Finger(SDL_FINGERUP, 0.5f, 0.5f, 3), input, kW, kH);
  SdlInput::Feed(Key(SDL_KEYUP, SDLK_LEFT), input, kW, kH);
  input.BeginFrame();
  // A lifted finger is still listed in the frame that reports its end, which is how its Ended
  // phase can be read.
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.GetKeyUp(KeyCode::LeftArrow));

  SDL_Event window{};
  window.type = SDL_WINDOWEVENT;
  EXPECT_FALSE(SdlInput::Feed(window, input, kW, kH));
}
