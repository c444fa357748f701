/*
 * Manages the one BehaviourHandle of a scene object: registering finds or adds it, and the other
 * operations change it only if it exists.
 */
#include "host/HandleFuncs.h"

#include <stdexcept>

#include "host/BehaviourHandle.h"

namespace Common {

namespace {

// Gives nullptr both for a null object and for one without the component, so callers need a single
// check.
Tavrel::BehaviourHandle* HandleOf(engine::GameObject* obj) { return obj ? obj->GetComponent<Tavrel::BehaviourHandle>() : nullptr; }

}  // namespace

void HandleFuncs::RegisterHandleFunc(engine::GameObject* obj, std::function<void(float)> updateF, std::function<void()> fixUpdateF) {
  if (!obj) throw std::invalid_argument("RegisterHandleFunc: no scene object");
  Tavrel::BehaviourHandle* handle = HandleOf(obj);
  if (!handle) handle = obj->AddComponent<Tavrel::BehaviourHandle>();
  handle->mUpdateF = std::move(updateF);
  handle->mFixUpdateF = std::move(fixUpdateF);
  // Lifts a suspension left by an earlier InActiveHandleFunc or UnRegisterHandleFunc.
  handle->mIsHide = false;
}

void HandleFuncs::ActiveHandleFunc(engine::GameObject* obj) {
  if (Tavrel::BehaviourHandle* handle = HandleOf(obj)) handle->mIsHide = false;
}

void HandleFuncs::InActiveHandleFunc(engine::GameObject* obj) {
  if (Tavrel::BehaviourHandle* handle = HandleOf(obj)) handle->mIsHide = true;
}

void HandleFuncs::UnRegisterHandleFunc(engine::GameObject* obj) {
  if (Tavrel::BehaviourHandle* handle = HandleOf(obj)) {
    handle->mUpdateF = nullptr;
    handle->mFixUpdateF = nullptr;
    // A later ActiveHandleFunc clears this flag, but the emptied actions still keep anything from
    // running.
    handle->mIsHide = true;
  }
}

}  // namespace Common
