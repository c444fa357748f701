// Entry points that only the main thread may call: a MainThreadCheck notes the thread that made
// it (a component is made on the main thread, so as a component's member it notes that one)
// and refuses a call from any other thread with WrongThreadError before the call touches
// anything. A native member of the host API that meets this error raises
// System.InvalidOperationException in its managed caller, with the same message.
//
//   engine::MainThreadCheck mainThread_;               // a member of the component
//   void Operation() { mainThread_.Require("Bridge.Operation"); ... }
//
// Thread rules: Require from any thread (that is what it is for).
#pragma once

#include <stdexcept>
#include <string>
#include <thread>

namespace engine {

class WrongThreadError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class MainThreadCheck {
 public:
  MainThreadCheck() : owner_(std::this_thread::get_id()) {}

  bool OnMainThread() const { return std::this_thread::get_id() == owner_; }
  // Throws WrongThreadError naming `operation` ("HandleSDK.GetQuendaBattery") off the main thread.
  void Require(const char* operation) const {
    if (!OnMainThread()) {
      throw WrongThreadError(std::string(operation) + " may be called from the main thread only; it was called from another thread and did nothing");
    }
  }

 private:
  std::thread::id owner_;
};

}  // namespace engine
