// A managed delegate that native code keeps and calls: held by a GC handle, and called through
// the cached thunk of its Invoke method, with the argument and result types ScriptMethod::Call
// takes.
// Thread rules: main thread only.
#pragma once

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

}  // namespace engine
