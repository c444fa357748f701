/*
 * Drives the frame and the life of behaviours. Step advances the clocks in whole nanoseconds, then
 * runs its stages in a fixed order, from scene operations to rendering. Activate and Deactivate
 * put behaviours into the sorted hook lists that those stages walk and take them out again. The
 * lists hold plain pointers, so a behaviour must leave them before it is freed, which the destroy
 * methods see to. Behaviour hooks run through GuardedCall, so a failing one is logged and the
 * frame goes on.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "EngineImpl.h"
#include "engine/Log.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

// Lower execution order comes first and the instance id breaks ties: (order 0, id 7), (order -5,
// id 9), (order 0, id 3) sort as ids 9, 3, 7.
bool OrderLess(const Behaviour* a, const Behaviour* b) {
  if (a->ExecutionOrder() != b->ExecutionOrder()) return a->ExecutionOrder() < b->ExecutionOrder();
  return a->InstanceId() < b->InstanceId();
}
}  // namespace

Engine::Impl& CurrentState() { return Engine::Current().State(); }

// ---- HookList ---------------------------------------------------------------------------

void HookList::Add(Behaviour* b) {
  // Inserting now would shift entries under ForEach's index, so the behaviour waits and is first
  // called in a later walk.
  if (iterating_ > 0) {
    pending_.push_back(b);
    return;
  }
  // Outside a walk the list has no holes: Remove and ForEach compact it.
  items_.insert(std::upper_bound(items_.begin(), items_.end(), b, OrderLess), b);
}

void HookList::Remove(Behaviour* b) {
  auto drop = std::remove(pending_.begin(), pending_.end(), b);
  pending_.erase(drop, pending_.end());
  for (auto& item : items_) {
    if (item == b) {
      // The slot is emptied, not erased, so a walk under way keeps its positions and skips this
      // behaviour even if its turn was still to come.
      item = nullptr;
      holes_ = true;
    }
  }
  if (iterating_ == 0) MergePending();
}

void HookList::MergePending() {
  // A nested walk gets here while the outer one still relies on its indexes; the outermost walk
  // merges when it ends.
  if (iterating_ > 0) return;
  if (holes_) {
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
    holes_ = false;
  }
  if (pending_.empty()) return;
  auto pending = std::move(pending_);
  pending_.clear();
  // No walk is running at this point, so Add inserts in sorted place and does not put the entry
  // back into pending_.
  for (Behaviour* b : pending) Add(b);
}

// ---- Engine -------------------------------------------------------------------------------

Engine::Engine(EngineOptions options) : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
  // Checked before g_current is set, so a refused second engine leaves the first one current.
  if (g_current) throw std::logic_error("only one engine may exist at a time");
  g_current = this;
  impl_->engine = this;
  impl_->options = &options_;
  impl_->screenWidth = options_.screenWidth;
  impl_->screenHeight = options_.screenHeight;
  impl_->dpi = options_.screenDpi;
  impl_->random.seed(options_.randomSeed);
  auto persistent = std::unique_ptr<Scene>(new Scene("DontDestroyOnLoad"));
  persistent->loaded_ = true;
  impl_->persistentScene = persistent.get();
  impl_->scenes.push_back(std::move(persistent));
}

Engine::~Engine() {
  Impl& s = *impl_;
  s.shuttingDown = true;
  // Systems shut down while the scenes' objects still exist, and are freed only after those
  // objects are gone.
  for (auto& system : systems_) {
    try {
      system->OnShutdown();
    } catch (const std::exception& e) {
      Debug::LogError(std::string("engine system failed to shut down: ") + e.what());
    }
  }
  // Destroy every root of every scene, newest scene first.
  for (auto it = s.scenes.rbegin(); it != s.scenes.rend(); ++it) {
    // Walks a copy, because DestroyNow removes each root from roots_.
    for (GameObject* root : std::vector<GameObject*>((*it)->roots_.Items())) s.DestroyNow(*root);  // marked ones too
  }
  s.routines.StopAll();
  s.objects.clear();
  systems_.clear();
  // Cleared last, since destroy hooks run above may still call Engine::Current.
  g_current = nullptr;
}

Engine& Engine::Current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

EngineSystem* Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
  systems_.push_back(std::move(system));
  return systems_.back().get();
}

int64_t Engine::PhysicsStepCount() const { return impl_->physicsSteps; }

void Engine::Step(double frameSeconds) {
  Impl& s = *impl_;
  if (frameSeconds < 0) frameSeconds = 0;
  const int64_t unscaled = SecondsToNanos(frameSeconds);
  // Adding 0.5 rounds to the nearest nanosecond: a frame of 16,666,667 at time scale 0.5 gives
  // 8,333,334.
  const int64_t scaled = static_cast<int64_t>(static_cast<double>(unscaled) * s.timeScale + 0.5);

  ++s.frameCount;
  s.unscaledDeltaNanos = unscaled;
  s.deltaNanos = scaled;
  s.unscaledNanos += unscaled;
  s.timeNanos += scaled;

  // By index: a system may add another while the list is walked (it runs from the next stage).
  auto eachSystem = [&](void (EngineSystem::*hook)(), const char* name) {
    for (size_t i = 0; i < systems_.size(); ++i) {
      EngineSystem* system = systems_[i].get();
      try {
        (system->*hook)();
      } catch (const std::exception& e) {
        Debug::LogError(std::string("engine system failed in ") + name + ": " + e.what());
      }
    }
  };

  s.RunSceneOps();
  eachSystem(&EngineSystem::OnInput, "input");

  s.stage = FrameStage::Start;
  // Runs before physics, so a behaviour gets Start before its first FixedUpdate.
  s.RunPendingStarts();

  // Physics steps of 0.02 s, as many as the accumulated scaled time holds.
  s.fixedAccumulator += scaled;
  // The remainder carries over: at time scale 1, a first frame of 50 ms runs two steps and keeps
  // 10 ms, and a second one makes 60 ms and runs three. At time scale 0 nothing is added.
  if (s.fixedAccumulator >= kFixedStepNanos) {
    s.stage = FrameStage::Fixed;
    s.inFixedStep = true;
    while (s.fixedAccumulator >= kFixedStepNanos) {
      s.fixedAccumulator -= kFixedStepNanos;
      s.fixedTimeNanos += kFixedStepNanos;
      ++s.physicsSteps;
      s.fixedUpdates.ForEach([](Behaviour& b) { GuardedCall(b, "FixedUpdate", [&] { b.FixedUpdate(); }); });
    }
    s.inFixedStep = false;
  }

  eachSystem(&EngineSystem::OnPreUpdate, "pre-update");
  s.stage = FrameStage::Start;
  // Second pass, so behaviours activated by physics steps or pre-update systems start in time for
  // this frame's Update.
  s.RunPendingStarts();

  s.stage = FrameStage::Update;
  s.updates.ForEach([](Behaviour& b) { GuardedCall(b, "Update", [&] { b.Update(); }); });

  s.stage = FrameStage::Routines;
  s.routines.RunPass(false);

  s.stage = FrameStage::Late;
  s.lateUpdates.ForEach([](Behaviour& b) { GuardedCall(b, "LateUpdate", [&] { b.LateUpdate(); }); });

  s.ProcessDestroyQueue();
  eachSystem(&EngineSystem::OnUiRebuild, "UI rebuild");

  s.stage = FrameStage::EndOfFrame;
  s.routines.RunPass(true);
  // Repeated so that objects queued by UI rebuild or end-of-frame routines are gone before
  // rendering.
  s.ProcessDestroyQueue();

  s.stage = FrameStage::Idle;
  eachSystem(&EngineSystem::OnRender, "render");
}

void Engine::SetPaused(bool paused) {
  impl_->paused = paused;
  impl_->pauseHooks.ForEach([paused](Behaviour& b) { GuardedCall(b, "OnApplicationPause", [&] { b.OnApplicationPause(paused); }); });
}

void Engine::SetFocused(bool focused) {
  impl_->focused = focused;
  impl_->focusHooks.ForEach([focused](Behaviour& b) { GuardedCall(b, "OnApplicationFocus", [&] { b.OnApplicationFocus(focused); }); });
}

void Engine::Quit() {
  impl_->quitRequested = true;
  if (impl_->quitDone) return;
  // Set before the walk, so a quit hook that calls Quit again does not run the hooks a second
  // time.
  impl_->quitDone = true;
  impl_->quitHooks.ForEach([](Behaviour& b) { GuardedCall(b, "OnApplicationQuit", [&] { b.OnApplicationQuit(); }); });
}

// ---- behaviour lifecycle -------------------------------------------------------------------

void ReportHookFailure(const Behaviour& b, const char* hook, std::exception_ptr error) {
  std::string text;
  std::string trace;
  try {
    std::rethrow_exception(error);
  } catch (const TracedError& e) {
    text = e.what();
    trace = e.StackTrace();
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "unknown failure";
  }
  // A trace carried by the error is preferred, as one captured here shows only where the failure
  // was caught.
  if (trace.empty()) trace = Debug::CaptureStackTrace(2);
  Debug::Write(LogType::Error, std::string(hook) + " of \"" + b.ObjectName() + "\" failed: " + text, trace);
}

void Engine::Impl::Activate(Behaviour& b) {
  if (!b.awoken_) {
    b.awoken_ = true;
    // Awake runs once in a behaviour's life, and also for a disabled one, because enabled_ is
    // tested only afterwards. The hook may destroy or deactivate its own object, hence the check
    // that follows.
    GuardedCall(b, "Awake", [&] { b.Awake(); });
    if (b.IsDestroying() || !b.GetGameObject().ActiveInHierarchy()) return;
  }
  if (!b.enabled_ || b.listed_) return;
  // Set before OnEnable, so that disabling from inside the hook gets past Deactivate's guard and
  // undoes the listing.
  b.listed_ = true;
  GuardedCall(b, "OnEnable", [&] { b.OnEnable(); });
  if (!b.listed_) return;  // disabled again from inside OnEnable
  const uint32_t hooks = b.Hooks();
  if (hooks & kHookPause) pauseHooks.Add(&b);
  if (hooks & kHookFocus) focusHooks.Add(&b);
  if (hooks & kHookQuit) quitHooks.Add(&b);
  if (!b.started_) {
    // A behaviour switched off and on again before its Start is still queued, and the flag keeps
    // it from being queued twice.
    if (!b.pendingStart_) {
      b.pendingStart_ = true;
      pendingStarts.push_back(&b);
    }
  } else {
    ListFrameHooks(b);
  }
}

void Engine::Impl::ListFrameHooks(Behaviour& b) {
  const uint32_t hooks = b.Hooks();
  if (hooks & kHookUpdate) updates.Add(&b);
  if (hooks & kHookLateUpdate) lateUpdates.Add(&b);
  if (hooks & kHookFixedUpdate) fixedUpdates.Add(&b);
}

void Engine::Impl::Deactivate(Behaviour& b) {
  // Pairs each OnDisable with an earlier listing. An entry in pendingStarts may stay behind;
  // RunPendingStarts skips it if the behaviour is still unlisted by then.
  if (!b.listed_) return;
  b.listed_ = false;
  updates.Remove(&b);
  lateUpdates.Remove(&b);
  fixedUpdates.Remove(&b);
  pauseHooks.Remove(&b);
  focusHooks.Remove(&b);
  quitHooks.Remove(&b);
  GuardedCall(b, "OnDisable", [&] { b.OnDisable(); });
}

void Engine::Impl::RunPendingStarts() {
  // Loops until the queue is empty, so behaviours activated by a Start hook are started in this
  // same call, as a further batch.
  while (!pendingStarts.empty()) {
    auto batch = std::move(pendingStarts);
    pendingStarts.clear();
    std::stable_sort(batch.begin(), batch.end(), OrderLess);
    for (Behaviour* b : batch) {
      b->pendingStart_ = false;
      if (!b->listed_ || b->started_ || b->IsDestroying()) continue;
      // Set before the call, so a Start that fails is not tried again; the behaviour still goes on
      // to its frame hooks.
      b->started_ = true;
      GuardedCall(*b, "Start", [&] { b->Start(); });
      // If Start disabled the behaviour, its frame hooks are left out here; Activate lists them
      // when it is enabled again.
      if (!b->listed_ || b->IsDestroying()) continue;
      ListFrameHooks(*b);
    }
  }
}

void Engine::Impl::ActivateHierarchy(GameObject& go) {
  if (!go.ActiveInHierarchy() || go.IsDestroying()) return;
  if (go.GetScene() && go.GetScene()->building_) return;  // woken when the build ends
  // Walks by index because Awake or OnEnable may add components, which would invalidate iterators.
  for (size_t i = 0; i < go.components_.size(); ++i) {
    if (auto* b = dynamic_cast<Behaviour*>(go.components_[i].get())) {
      if (!b->IsDestroying()) Activate(*b);
    }
  }
  auto children = go.GetTransform().Children();
  for (Transform* child : children) ActivateHierarchy(child->GetGameObject());
}

void Engine::Impl::DeactivateHierarchy(GameObject& go) {
  for (size_t i = 0; i < go.components_.size(); ++i) {
    if (auto* b = dynamic_cast<Behaviour*>(go.components_[i].get())) {
      Deactivate(*b);
      // Deactivating the object ends its routines, whereas SetEnabled(false) only calls Deactivate
      // and leaves them running.
      b->StopAllCoroutines();
    }
  }
  auto children = go.GetTransform().Children();
  for (Transform* child : children) DeactivateHierarchy(child->GetGameObject());
}

void Engine::Impl::ProcessDestroyQueue() {
  // Repeats until nothing is queued, so objects that a destroy hook marks go in the same call.
  while (!destroyQueue.empty()) {
    auto queue = std::move(destroyQueue);
    destroyQueue.clear();
    for (const Handle<Object>& handle : queue) {
      Object* o = handle.Get();
      if (!o) continue;  // went with its object earlier in this pass
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        DestroyNow(*go);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponentNow(*c);
      }
    }
  }
}

void Engine::Impl::DestroyComponentNow(Component& c) {
  GameObject& go = c.GetGameObject();
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    Deactivate(*b);
    b->StopAllCoroutines();
    if (b->awoken_) GuardedCall(*b, "OnDestroy", [&] { b->OnDestroy(); });
    // Drops the plain pointer before the component is erased below; a later RunPendingStarts would
    // otherwise read freed memory.
    std::erase(pendingStarts, b);
  }
  auto& list = go.components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &c) {
      list.erase(it);
      break;
    }
  }
}

void Engine::Impl::DestroyNow(GameObject& go) {
  // Marked first, so hooks that run during the teardown cannot activate the object again.
  go.destroying_ = true;
  // Children first, so a parent's destroy hook still finds its own components.
  auto children = go.GetTransform().Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyNow((*it)->GetGameObject());
  // Two passes: every behaviour here is disabled and its routines stopped before the first
  // OnDestroy runs, and no component is freed until both are done.
  for (auto& c : go.components_) {
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
      Deactivate(*b);
      b->StopAllCoroutines();
      std::erase(pendingStarts, b);
    }
  }
  for (auto& c : go.components_) {
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->awoken_) {
      GuardedCall(*b, "OnDestroy", [&] { b->OnDestroy(); });
    }
  }
  go.GetTransform().DetachFromParent();
  if (Scene* scene = go.scene_) scene->roots_.Remove(&go);
  // The map owns the object, so this frees it with its components; go must not be used afterwards.
  objects.erase(&go);
}

Scene* Engine::Impl::TargetScene() {
  // A scene being built takes precedence, then the active scene if it is loaded and not unloading;
  // otherwise new objects fall to the persistent scene.
  if (buildingScene) return buildingScene;
  if (activeScene && activeScene->loaded_ && !activeScene->unloading_) return activeScene;
  return persistentScene;
}

}  // namespace engine
