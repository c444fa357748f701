/*
 * Ties a behaviour's enabled flag and its routines to the running engine. SetEnabled passes a
 * change on to the engine state's Activate or Deactivate, while routines go to its scheduler and
 * the behaviour keeps weak references for stopping them later. Invoke is itself a routine that
 * waits and then calls the action, so StopAllCoroutines cancels it too.
 */
#include "engine/Component.h"

#include <stdexcept>

#include "EngineImpl.h"
#include "engine/GameObject.h"

namespace engine {

Transform& Component::GetTransform() const { return gameObject_->GetTransform(); }

const std::string& Component::ObjectName() const {
  static const std::string none = "(no object)";
  return gameObject_ ? gameObject_->Name() : none;
}

bool Coroutine::IsDone() const { return !state_ || state_->done; }

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (IsDestroying() || !GetGameObject().ActiveInHierarchy()) return;
  Engine::Impl& s = CurrentState();
  // During a scene build only the flag is stored; ActivateHierarchy reads it once the build is
  // over.
  if (GetGameObject().GetScene() && GetGameObject().GetScene()->IsBuilding()) return;
  if (enabled)
    s.Activate(*this);
  else
    s.Deactivate(*this);
}

bool Behaviour::IsActiveAndEnabled() const { return enabled_ && !IsDestroying() && GetGameObject().ActiveInHierarchy(); }

Coroutine Behaviour::StartCoroutine(Routine routine) {
  if (!routine) throw std::invalid_argument("the routine to start on \"" + ObjectName() + "\" is empty");
  // The enabled flag is not checked, so a disabled behaviour on an active object may still start
  // routines.
  if (IsDestroying() || !GetGameObject().ActiveInHierarchy())
    throw std::logic_error("a routine cannot start on \"" + ObjectName() + "\": the object is inactive");
  auto state = CurrentState().routines.Start(*this, std::move(routine));
  // Drop records of routines that ended, so a behaviour starting many keeps a short list.
  std::erase_if(routines_, [](const std::weak_ptr<RoutineState>& w) {
    auto s = w.lock();
    return !s || s->done;
  });
  if (!state->done) routines_.push_back(state);
  return Coroutine(std::move(state));
}

void Behaviour::StopCoroutine(const Coroutine& routine) {
  if (routine.state_ && routine.state_->owner == this) CurrentState().routines.Stop(*routine.state_);
}

void Behaviour::StopAllCoroutines() {
  // The list is moved out first, so whatever stopping a routine sets off can change routines_
  // without disturbing this walk.
  auto list = std::move(routines_);
  routines_.clear();
  for (auto& weak : list)
    if (auto st = weak.lock()) CurrentState().routines.Stop(*st);
}

namespace {
Routine InvokeAfter(std::function<void()> action, float seconds) {
  co_await WaitForSeconds(seconds);
  if (action) action();
}
}  // namespace

Coroutine Behaviour::Invoke(std::function<void()> action, float seconds) { return StartCoroutine(InvokeAfter(std::move(action), seconds)); }

}  // namespace engine
