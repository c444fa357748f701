// The engine's inner state, shared by its source files. Not a public header.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Application.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

namespace engine {

constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr int64_t kFixedStepNanos = 20'000'000;  // 0.02 s

inline int64_t SecondsToNanos(double seconds) { return static_cast<int64_t>(seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5)); }
inline double NanosToSeconds(int64_t nanos) { return static_cast<double>(nanos) / 1e9; }

enum class FrameStage { Idle, Start, Fixed, Update, Routines, Late, EndOfFrame };

// One running routine: the top coroutine frame (owned) and the innermost one to resume.
class RoutineState {
 public:
  Routine::Handle top;
  Routine::Handle leaf;
  Behaviour* owner = nullptr;
  std::weak_ptr<Object*> ownerLife;
  WaitKind wait = WaitKind::None;
  int64_t wakeNanos = 0;  // scaled or unscaled, by the kind of wait
  std::function<bool()> until;
  int64_t armedFrame = 0;
  FrameStage armedStage = FrameStage::Idle;
  bool done = false;
  bool running = false;  // inside resume(): its frame must not be destroyed now

  ~RoutineState();
  void Finish();
};

// Resumes routines when their waits are over.
class RoutineScheduler {
 public:
  std::shared_ptr<RoutineState> Start(Behaviour& owner, Routine routine);
  void Stop(RoutineState& state);
  // Resumes every routine whose wait is due in this pass (routines or end of frame).
  void RunPass(bool endOfFrame);
  void StopAll();
  size_t Count() const { return routines_.size(); }

 private:
  void Resume(const std::shared_ptr<RoutineState>& state);
  std::vector<std::shared_ptr<RoutineState>> routines_;
  bool dirty_ = false;
};

// A list of behaviours for one hook kind, kept sorted by (order, creation).
class HookList {
 public:
  void Add(Behaviour* b);
  void Remove(Behaviour* b);
  template <class F>
  void ForEach(F&& call);

 private:
  void MergePending();
  std::vector<Behaviour*> items_;
  std::vector<Behaviour*> pending_;
  int iterating_ = 0;  // walks under way: a hook may start another (a pause hook pausing)
  bool holes_ = false;
};

struct Engine::Impl {
  Engine* engine = nullptr;
  EngineOptions* options = nullptr;

  // Time, in nanoseconds.
  int64_t frameCount = 0;
  int64_t timeNanos = 0;          // scaled, at the start of the frame
  int64_t unscaledNanos = 0;      // unscaled, at the start of the frame
  int64_t deltaNanos = 0;         // scaled frame time
  int64_t unscaledDeltaNanos = 0;
  int64_t fixedTimeNanos = 0;
  int64_t fixedAccumulator = 0;
  int64_t physicsSteps = 0;
  float timeScale = 1.0f;
  bool inFixedStep = false;
  std::chrono::steady_clock::time_point startClock = std::chrono::steady_clock::now();
  FrameStage stage = FrameStage::Idle;

  // Application and screen.
  int targetFrameRate = -1;
  bool focused = true;
  bool paused = false;
  bool quitRequested = false;
  bool quitDone = false;
  bool shuttingDown = false;
  int screenWidth = 1280, screenHeight = 720;
  float dpi = 96.0f;
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  bool autoPortrait = true, autoPortraitUpsideDown = true, autoLandscapeLeft = true, autoLandscapeRight = true;
  int sleepTimeout = Screen::kSystemSetting;
  std::mt19937 random;

  // Objects and scenes.
  std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects;
  std::vector<std::unique_ptr<Scene>> scenes;  // loaded (or loading) scenes, in load order
  Scene* persistentScene = nullptr;            // objects created with no scene loaded
  Scene* activeScene = nullptr;
  Scene* buildingScene = nullptr;
  std::unordered_map<std::string, SceneManager::Builder> builders;
  struct SceneOp {
    bool load;
    std::string name;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> op;
  };
  std::vector<SceneOp> sceneOps;

  // Frame lists.
  HookList updates, lateUpdates, fixedUpdates, pauseHooks, focusHooks, quitHooks;
  std::vector<Behaviour*> pendingStarts;
  std::vector<Handle<Object>> destroyQueue;
  RoutineScheduler routines;

  // Behaviour lifecycle.
  void Activate(Behaviour& b);    // object became active in the hierarchy / behaviour enabled
  void Deactivate(Behaviour& b);  // the reverse
  // Lists a started behaviour for the frame hooks it has (update, late update, physics).
  void ListFrameHooks(Behaviour& b);
  void RunPendingStarts();
  void ProcessDestroyQueue();
  void DestroyNow(GameObject& go);
  void DestroyComponentNow(Component& c);
  void RunSceneOps();
  void ActivateHierarchy(GameObject& go);
  void DeactivateHierarchy(GameObject& go);
  Scene* TargetScene();
};

// Runs one hook of one behaviour inside the engine's guard: a failure is logged with the
// hook's and the object's names, and the caller goes on.
void ReportHookFailure(const Behaviour& b, const char* hook, std::exception_ptr error);

template <class Call>
inline void GuardedCall(Behaviour& b, const char* hook, Call&& call) {
  try {
    call();
  } catch (...) {
    ReportHookFailure(b, hook, std::current_exception());
  }
}

template <class F>
void HookList::ForEach(F&& call) {
  MergePending();
  ++iterating_;
  // Index loop: the list neither grows nor shrinks while walked (new entries wait in pending_,
  // removed ones leave holes until the last walk ends).
  const size_t n = items_.size();
  for (size_t i = 0; i < n; ++i) {
    if (Behaviour* b = items_[i]) call(*b);
  }
  --iterating_;
  MergePending();
}

Engine::Impl& CurrentState();

}  // namespace engine
