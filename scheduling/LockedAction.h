// An action that one thread may set while others call it: each call takes a copy under the
// lock and runs it outside, so a call never sees a function half replaced or destroyed.
//   static inline LockedAction<void(const std::string&, float)> progress;
//   progress = [](const std::string& name, float f) { ... };   // any thread
//   progress("a.bin", 0.5f);                                    // any thread; nothing when empty
// Thread rules: every member may be used from any thread.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace Common {

template <class Signature>
class LockedAction;

template <class... Args>
class LockedAction<void(Args...)> {
 public:
  using Function = std::function<void(Args...)>;

  LockedAction& operator=(Function f) {
    {
      std::lock_guard<std::mutex> g(mutex_);
      std::swap(f_, f);
    }
    return *this;  // the old function goes here, outside the lock
  }
  explicit operator bool() const {
    std::lock_guard<std::mutex> g(mutex_);
    return static_cast<bool>(f_);
  }
  // Calls the current function, if any.
  void operator()(Args... args) const {
    Function f;
    {
      std::lock_guard<std::mutex> g(mutex_);
      f = f_;
    }
    if (f) f(std::forward<Args>(args)...);
  }

 private:
  mutable std::mutex mutex_;
  Function f_;
};

}  // namespace Common
