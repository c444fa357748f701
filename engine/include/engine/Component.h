// Components: the parts a scene object is made of. Behaviour is the kind with hooks
// (created, enabled, start, frame, late frame, physics step, disabled, destroyed,
// pause, focus, quit) and routines.
//
// Execution order: hooks of one kind run sorted by the component type's order
// (a `static constexpr int kExecutionOrder` member of the type; 0 when it has none),
// then by creation. Only the hooks a type overrides are ever called; hooks must be public.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;
class Routine;
class RoutineState;

class Component : public Object {
 public:
  GameObject& GetGameObject() const { return *gameObject_; }
  Transform& GetTransform() const;
  // The owning object's name, used in log lines.
  const std::string& ObjectName() const;

  template <class T>
  T* GetComponent() const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
};

// Which hooks a behaviour type overrides; the engine calls only those.
enum HookBits : uint32_t {
  kHookUpdate = 1u << 0,
  kHookLateUpdate = 1u << 1,
  kHookFixedUpdate = 1u << 2,
  kHookPause = 1u << 3,
  kHookFocus = 1u << 4,
  kHookQuit = 1u << 5,
  kHookAll = 0xffffffffu,
};

// A handle to a running routine; reads as done when it ended or was stopped.
class Coroutine {
 public:
  Coroutine() = default;
  bool IsDone() const;
  explicit operator bool() const { return state_ != nullptr; }

 private:
  friend class Behaviour;
  friend class RoutineScheduler;
  explicit Coroutine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  std::shared_ptr<RoutineState> state_;
};

class Behaviour : public Component {
 public:
  // Hooks. Each runs inside the engine's guard: what it throws is logged as an error
  // with its text and this object's name, and the frame goes on.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationFocus(bool focused) {}
  virtual void OnApplicationQuit() {}

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Starts a routine on this behaviour; it runs at once up to its first wait.
  // Throws when the behaviour's object is inactive or the routine is empty.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(const Coroutine& routine);
  void StopAllCoroutines();
  // Runs `action` after `seconds` of scaled time, as a routine of this behaviour.
  Coroutine Invoke(std::function<void()> action, float seconds);

  int ExecutionOrder() const { return order_; }
  uint32_t Hooks() const { return hooks_; }

 protected:
  Behaviour() = default;

 private:
  friend class Engine;
  friend class GameObject;
  friend class RoutineScheduler;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool listed_ = false;  // in the engine's frame lists
  bool pendingStart_ = false;
  int order_ = 0;
  uint32_t hooks_ = kHookAll;
  std::vector<std::weak_ptr<RoutineState>> routines_;
};

namespace detail {

template <class T>
constexpr int ExecutionOrderOf() {
  if constexpr (requires { T::kExecutionOrder; }) {
    return T::kExecutionOrder;
  } else {
    return 0;
  }
}

// A hook counts as overridden when the nearest declaration is not Behaviour's own.
template <class T>
constexpr uint32_t HookMaskOf() {
  uint32_t mask = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Behaviour::Update)>) mask |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Behaviour::LateUpdate)>) mask |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Behaviour::FixedUpdate)>) mask |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnApplicationPause), decltype(&Behaviour::OnApplicationPause)>) mask |= kHookPause;
  if constexpr (!std::is_same_v<decltype(&T::OnApplicationFocus), decltype(&Behaviour::OnApplicationFocus)>) mask |= kHookFocus;
  if constexpr (!std::is_same_v<decltype(&T::OnApplicationQuit), decltype(&Behaviour::OnApplicationQuit)>) mask |= kHookQuit;
  return mask;
}

}  // namespace detail

}  // namespace engine
