// The per-object frame hooks the game layer sets on scene objects: register a BehaviourHandle
// with its two actions (adding the component when the object has none), suspend and resume
// its hooks, and unregister it (both actions cleared; the component stays on the object).
// These belong with the static helpers the game layer knows as UtilityScript; they live here
// because the component they manage is the host's.
// Thread rules: main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"

namespace Common {

class HandleFuncs {
 public:
  HandleFuncs() = delete;

  static void RegisterHandleFunc(engine::GameObject* obj, std::function<void(float)> updateF, std::function<void()> fixUpdateF);
  // Resumes the hooks of the object's BehaviourHandle, if it has one.
  static void ActiveHandleFunc(engine::GameObject* obj);
  // Suspends them, if it has one.
  static void InActiveHandleFunc(engine::GameObject* obj);
  // Clears both actions and suspends the hooks, if it has one.
  static void UnRegisterHandleFunc(engine::GameObject* obj);
};

}  // namespace Common
