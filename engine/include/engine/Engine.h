// The engine: owns every scene object, runs the frame loop and the application events.
//
// One frame, Step(frameSeconds):
//   scene loads/unloads due, input systems, start hooks due, physics steps (fixed 0.02 s,
//   accumulated from scaled frame time), start hooks due, frame hooks, routines, late hooks,
//   destruction of what was destroyed, UI rebuild systems, end-of-frame routines, render systems.
// Tests drive Step with exact frame times; the app's runner drives it from a real clock.
// One engine exists at a time; the static facades (Time, Screen, SceneManager...) reach it.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

struct EngineOptions {
  std::string persistentDataPath;
  std::string streamingAssetsPath;
  int platform = 0;
  int screenWidth = 1280;
  int screenHeight = 720;
  float screenDpi = 96.0f;
  uint32_t randomSeed = 20261223u;
  std::string deviceUniqueIdentifier = "tavrel-desktop";
};

// A subsystem with a place in the frame (input, web polling, UI rebuild, rendering...).
// Systems are called in the order they were added.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void OnInput() {}       // before the physics steps
  virtual void OnPreUpdate() {}   // after the physics steps, before the frame hooks
  virtual void OnUiRebuild() {}   // after the late hooks
  virtual void OnRender() {}      // last
  virtual void OnShutdown() {}    // when the engine stops, before objects are destroyed
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  // Destroys every object (disabled and destroyed hooks run), then the systems.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* CurrentOrNull();

  void Step(double frameSeconds);

  // Application events, delivered at once to every behaviour that listens.
  void SetPaused(bool paused);
  void SetFocused(bool focused);
  // Runs the quit hooks (once) and marks the application as quitting.
  void Quit();

  EngineSystem* AddSystem(std::unique_ptr<EngineSystem> system);
  template <class T>
  T* GetSystem() const {
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  int64_t PhysicsStepCount() const;
  const EngineOptions& Options() const { return options_; }

  struct Impl;
  Impl& State() { return *impl_; }

 private:
  EngineOptions options_;
  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
};

}  // namespace engine
