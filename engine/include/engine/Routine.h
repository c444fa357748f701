// Routines: C++20 coroutines started on a behaviour and resumed by the frame loop.
//
//   engine::Routine Blink(Light& l) {
//     for (;;) { l.on = !l.on; co_await engine::WaitForSeconds(0.5f); }
//   }
//   behaviour->StartCoroutine(Blink(light));
//
// A routine runs at once up to its first wait. Waits: WaitForSeconds (scaled time),
// WaitForRealSeconds (unscaled), NextFrame, EndOfFrame, WaitUntil(condition), and
// `co_await OtherRoutine()`, which runs the other routine to its end first.
// Every wait but EndOfFrame resumes in the routines pass after the frame hooks, never in the
// frame it was armed in; EndOfFrame resumes at the end of the frame it was armed in.
// Stopping the routines of a behaviour, deactivating its object or destroying it ends them.
// What a routine throws is logged as an error with the owner's name; the routine ends.
// Thread rules: main thread only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class RoutineState;

class Routine {
 public:
  struct promise_type {
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }

    RoutineState* state = nullptr;
    std::coroutine_handle<promise_type> parent;
    std::exception_ptr exception;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it as a child of the awaiting one.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const;
  };
  ChildAwaiter operator co_await() & noexcept { return {handle_}; }
  ChildAwaiter operator co_await() && noexcept { return {handle_}; }

  // Gives up ownership of the coroutine frame (the scheduler takes it).
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Until };

// Arms the wait of the routine that `h` belongs to.
void ArmRoutineWait(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> until);

struct WaitForSeconds {
  double seconds;
  explicit WaitForSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { ArmRoutineWait(h, WaitKind::Seconds, seconds, {}); }
  void await_resume() const noexcept {}
};

struct WaitForRealSeconds {
  double seconds;
  explicit WaitForRealSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { ArmRoutineWait(h, WaitKind::RealSeconds, seconds, {}); }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { ArmRoutineWait(h, WaitKind::NextFrame, 0, {}); }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { ArmRoutineWait(h, WaitKind::EndOfFrame, 0, {}); }
  void await_resume() const noexcept {}
};

// Resumes in the first routines pass, from the next frame on, in which `condition` is true.
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { ArmRoutineWait(h, WaitKind::Until, 0, std::move(condition)); }
  void await_resume() const noexcept {}
};

}  // namespace engine
