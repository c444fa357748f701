// Scripted mouse input for the relay tests: each step feeds one change and runs one frame, so
// every event lands in a frame of its own.
#pragma once

#include <string>
#include <vector>

#include "engine/src/ui/UiTestScene.h"

namespace tavrel::test {

class ScriptedMouse {
 public:
  explicit ScriptedMouse(UiScene& scene) : scene_(scene) {}
  // Points are canvas points (the canvas is centred on the screen, one unit a pixel).
  void MoveTo(engine::Vector2 canvasPoint) {
    scene_.Input().MoveMouse(scene_.Screen(canvasPoint));
    scene_.Step();
  }
  void Press() {
    scene_.Input().PressMouse(0);
    scene_.Step();
  }
  void Release() {
    scene_.Input().ReleaseMouse(0);
    scene_.Step();
  }
  void Click(engine::Vector2 canvasPoint) {
    MoveTo(canvasPoint);
    Press();
    Release();
  }

 private:
  UiScene& scene_;
};

// What the actions of a test were called with, in order.
struct Notes {
  std::vector<std::string> list;
  auto Note(std::string what) {
    return [this, what] { list.push_back(what); };
  }
};

}  // namespace tavrel::test
