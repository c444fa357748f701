// A small interface scene for the toolkit's tests: an engine with a screen of a given size,
// a root canvas (with a canvas scaler and a raycaster), and helpers that add rectangles.
#pragma once

#include <string>

#include "TestSupport.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StandaloneInputModule.h"
#include "engine/ui/UISystem.h"

namespace tavrel::test {

inline engine::EngineOptions ScreenOptions(int width, int height) {
  engine::EngineOptions o;
  o.screenWidth = width;
  o.screenHeight = height;
  return o;
}

class UiScene {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  // A canvas with the reference resolution equal to the screen: one canvas unit is one pixel.
  explicit UiScene(int width = 1920, int height = 1080) : harness(ScreenOptions(width, height)) {
    canvasObject = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvas = canvasObject->AddComponent<engine::Canvas>();
    scaler = canvasObject->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {static_cast<float>(width), static_cast<float>(height)};
    canvasObject->AddComponent<engine::GraphicRaycaster>();
  }

  engine::RectTransform& CanvasRect() { return static_cast<engine::RectTransform&>(canvasObject->GetTransform()); }

  // A child rectangle with point anchors at `anchor`, the pivot in the middle.
  engine::GameObject* Rect(const std::string& name, engine::GameObject* parent, engine::Vector2 position,
                           engine::Vector2 size, engine::Vector2 anchor = {0.5f, 0.5f}) {
    engine::GameObject* go = engine::GameObject::CreateWith<engine::RectTransform>(name);
    go->GetTransform().SetParent(parent ? &parent->GetTransform() : &canvasObject->GetTransform(), false);
    auto& rt = static_cast<engine::RectTransform&>(go->GetTransform());
    rt.SetAnchorMin(anchor);
    rt.SetAnchorMax(anchor);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return go;
  }

  template <class T>
  T* Add(const std::string& name, engine::Vector2 position, engine::Vector2 size, engine::GameObject* parent = nullptr) {
    return Rect(name, parent, position, size)->AddComponent<T>();
  }

  // An event system with the standard module, and one frame so the module becomes current.
  engine::StandaloneInputModule* AddEventSystem() {
    engine::GameObject* go = engine::GameObject::Create("EventSystem");
    go->AddComponent<engine::EventSystem>();
    auto* module = go->AddComponent<engine::StandaloneInputModule>();
    Step();
    return module;
  }

  engine::InputSource& Input() { return engine::UISystem::Get().Input(); }
  engine::UISystem& System() { return engine::UISystem::Get(); }
  void Step(int frames = 1) { harness.StepFrames(frames, kFrame); }

  // Screen point of a canvas point: the canvas is centred on the screen, one unit a pixel.
  engine::Vector2 Screen(engine::Vector2 canvasPoint) const {
    return {canvasPoint.x + engine::Screen::Width() * 0.5f, canvasPoint.y + engine::Screen::Height() * 0.5f};
  }
  // A click at a canvas point: the mouse moves there, is pressed and released within one
  // frame, and a second frame lets the click's effects land.
  void Click(engine::Vector2 canvasPoint) {
    Input().MoveMouse(Screen(canvasPoint));
    Input().PressMouse(0);
    Input().ReleaseMouse(0);
    Step(2);
  }

  EngineHarness harness;
  engine::GameObject* canvasObject = nullptr;
  engine::Canvas* canvas = nullptr;
  engine::CanvasScaler* scaler = nullptr;
};

}  // namespace tavrel::test
