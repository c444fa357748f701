// A managed delegate that native code keeps and calls: held by a GC handle, and called through
// the cached thunk of its Invoke method, with the argument and result types ScriptMethod::Call
// takes.
// Thread rules: main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/script/ScriptMethod.h"
#include "engine/script/ScriptObject.h"

namespace engine {

class ScriptDelegate {
 public:
  ScriptDelegate() = default;
  // Throws ScriptError when `object` is not a delegate. An empty object gives an empty holder.
  explicit ScriptDelegate(ScriptObject object);

  explicit operator bool() const { return static_cast<bool>(object_); }
  const ScriptObject& Object() const { return object_; }

  // Calls the delegate (every target of a multicast one). Throws ScriptError when empty.
  template <class R = void, class... A>
  R Invoke(const A&... args) const {
    if (!object_) ThrowEmpty();
    return invoke_.Call<R>(object_, args...);
  }

 private:
  [[noreturn]] static void ThrowEmpty();
  ScriptObject object_;
  ScriptMethod invoke_;
};

// A delegate of the arguments A (System.Action<A...>) or, for ScriptFunc, of the result R
// (System.Func<R>), as native members take them.
template <class... A>
class ScriptAction : public ScriptDelegate {
 public:
  ScriptAction() = default;
  explicit ScriptAction(ScriptDelegate d) : ScriptDelegate(std::move(d)) {}
};
template <class R>
class ScriptFunc : public ScriptDelegate {
 public:
  ScriptFunc() = default;
  explicit ScriptFunc(ScriptDelegate d) : ScriptDelegate(std::move(d)) {}
};

// Logs a failure of the game layer's `what` as an exception with its managed trace.
void LogScriptFailure(const std::string& what, const std::exception& failure);

// The layer's delegate as a host action for an event that passes A: a failure is logged with
// its managed trace ("the game layer's WHAT failed: ...") and goes no further, so the event's
// source and the frame go on. A delegate of an unloaded domain is not called. Kept in a
// std::function, it gives the delegate back (DelegateOf), so a member can read it again.
template <class... A>
class HostAction {
 public:
  HostAction(ScriptDelegate action, std::string what) : held_(std::make_shared<const Held>(Held{std::move(action), std::move(what)})) {}
  void operator()(A... args) const {
    // The delegate may replace the very slot that holds this action while it runs (a one-shot
    // handler that clears itself): the call keeps what it needs alive on its own.
    const std::shared_ptr<const Held> held = held_;
    if (!held->action) return;  // its domain was unloaded
    try {
      held->action.Invoke(args...);
    } catch (const std::exception& e) {
      LogScriptFailure(held->what, e);
    }
  }
  const ScriptDelegate& Delegate() const { return held_->action; }

 private:
  struct Held {
    ScriptDelegate action;
    std::string what;
  };
  std::shared_ptr<const Held> held_;
};

// The host action of `action` (an empty function for an empty delegate).
template <class... A>
std::function<void(A...)> MakeHostAction(ScriptDelegate action, std::string what) {
  if (!action) return {};
  return HostAction<A...>(std::move(action), std::move(what));
}

// The delegate a function made by MakeHostAction holds; empty for any other function.
template <class... A>
ScriptDelegate DelegateOf(const std::function<void(A...)>& f) {
  const auto* held = f.template target<HostAction<A...>>();
  return held ? held->Delegate() : ScriptDelegate();
}

}  // namespace engine
