// The demo canvas: one screen that shows what the interface layer draws — gradients, spaced
// text, a picture in perspective, a group that fades in and out, buttons that react to the
// pointer, an input field and a clipped list. The runner shows it with --demo-ui; the image
// test renders it offscreen; the README's picture is its screenshot.
// Laid out for 1280x720 and scaled with the screen.
// Thread rules: main thread only.
#pragma once

#include <string>

namespace engine {
class Button;
class GameObject;
class InputField;
class Text;
}  // namespace engine

namespace Tavrel {

class CanvasGroupNew;

// The parts of the demo that a caller drives or reads.
struct DemoUi {
  engine::GameObject* canvas = nullptr;
  engine::Button* startButton = nullptr;
  engine::Button* pauseButton = nullptr;
  engine::Button* endButton = nullptr;
  engine::Text* status = nullptr;  // says which button was clicked last
  engine::InputField* nickname = nullptr;
  CanvasGroupNew* fadingGroup = nullptr;
};

// Builds the demo (its canvas and an event system) in the scene being built, or else the
// active scene, of the running engine.
DemoUi BuildDemoUi();

}  // namespace Tavrel
