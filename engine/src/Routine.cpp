/*
 * Runs coroutines as cooperative tasks tied to a behaviour. Starting one runs it at once up to its
 * first wait; a wait is recorded in the routine's shared state, and later passes resume the
 * routine when that wait is due. Nested routines share one state, in which top is the outermost
 * frame and leaf the innermost, the one to resume. Finished routines are only marked, and the end
 * of a pass removes them from the list.
 */
#include "engine/Routine.h"

#include <algorithm>

#include "EngineImpl.h"
#include "engine/Log.h"

namespace engine {

// A finished coroutine hands control back to the one that awaited it, if any.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.parent) {
    // The leaf moves back before the parent runs, so that the next resume enters the parent and
    // not the finished child.
    if (p.state) p.state->leaf = p.parent;
    return p.parent;
  }
  if (p.state) p.state->done = true;
  return std::noop_coroutine();
}

// The child inherits the parent's state, so waits it arms are seen by the scheduler as the
// routine's own. Returning its handle runs it straight away, without a pass in between.
std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  RoutineState* state = parent.promise().state;
  child.promise().parent = parent;
  child.promise().state = state;
  if (state) state->leaf = child;
  return child;
}

// A child's failure surfaces at the parent's await, where the parent can catch it.
void Routine::ChildAwaiter::await_resume() const {
  if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
}

// Runs while the routine is suspending, after Resume has set its defaults, and so overrides them.
// Without a state there is no scheduler to wake the routine, and nothing is armed.
void ArmRoutineWait(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> until) {
  RoutineState* state = h.promise().state;
  if (!state) return;
  Engine::Impl& s = CurrentState();
  state->wait = kind;
  state->armedFrame = s.frameCount;
  state->armedStage = s.stage;
  state->until = std::move(until);
  if (kind == WaitKind::Seconds) state->wakeNanos = s.timeNanos + SecondsToNanos(seconds);
  if (kind == WaitKind::RealSeconds) state->wakeNanos = s.unscaledNanos + SecondsToNanos(seconds);
}

RoutineState::~RoutineState() {
  // Resume and Stop clear top after destroying it, so a frame is not destroyed twice.
  if (top) top.destroy();
}

// Leaves the frame to the caller, since it may still be executing.
void RoutineState::Finish() {
  done = true;
  until = nullptr;
}

std::shared_ptr<RoutineState> RoutineScheduler::Start(Behaviour& owner, Routine routine) {
  auto state = std::make_shared<RoutineState>();
  state->top = routine.Release();
  state->leaf = state->top;
  state->owner = &owner;
  state->ownerLife = owner.Life();
  // Must be set before the first resume, because the awaiters reach the state through the promise.
  state->top.promise().state = state.get();
  routines_.push_back(state);
  Resume(state);
  return state;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
  // A routine that suspends on something other than the engine's waits resumes next frame.
  Engine::Impl& s = CurrentState();
  state->wait = WaitKind::NextFrame;
  state->armedFrame = s.frameCount;
  state->armedStage = s.stage;
  // Tells Stop that the frame is executing and must not be destroyed under itself.
  state->running = true;
  state->leaf.resume();
  state->running = false;
  // True for a normal end and also when the routine was stopped during its own run, so both are
  // cleaned up here.
  if (state->done || state->top.done()) {
    state->done = true;
    if (auto error = state->top.promise().exception) {
      const std::string text = Debug::FailureText(error);
      // owner is a plain pointer and may dangle if the run destroyed the behaviour, so the life
      // token is checked first.
      const std::string name = state->ownerLife.expired() ? std::string("(destroyed)") : state->owner->ObjectName();
      Debug::Write(LogType::Error, "routine of \"" + name + "\" failed: " + text, Debug::CaptureStackTrace(1));
    }
    state->Finish();
    if (state->top) {
      state->top.destroy();
      state->top = {};
    }
    dirty_ = true;
  }
}

void RoutineScheduler::Stop(RoutineState& state) {
  if (state.done) return;
  state.Finish();
  // Destroying the frame runs the destructors of the routine's locals; a routine stopping
  // itself is destroyed when it reaches its next wait (see Resume).
  if (state.top && !state.running) {
    state.top.destroy();
    state.top = {};
  }
  dirty_ = true;
}

void RoutineScheduler::RunPass(bool endOfFrame) {
  Engine::Impl& s = CurrentState();
  // Routines started during this pass wait for their own first wait; iterate a snapshot.
  const size_t n = routines_.size();
  // The size is checked again because a resumed routine may call StopAll, which empties the list.
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    // A copy, not a reference: routines started meanwhile may reallocate the list.
    std::shared_ptr<RoutineState> st = routines_[i];
    if (st->done) continue;
    if (st->ownerLife.expired()) {
      Stop(*st);
      continue;
    }
    bool due = false;
    switch (st->wait) {
      case WaitKind::None:
        break;
      case WaitKind::EndOfFrame:
        // Armed earlier in frame 10, it is due at the end of frame 10; armed during that
        // end-of-frame stage, it waits for frame 11.
        due = endOfFrame && !(st->armedFrame == s.frameCount && st->armedStage == FrameStage::EndOfFrame);
        break;
      case WaitKind::NextFrame:
        due = !endOfFrame && st->armedFrame < s.frameCount;
        break;
      case WaitKind::Seconds:
        // The frame test makes even a wait of 0 seconds last until the next frame.
        due = !endOfFrame && st->armedFrame < s.frameCount && s.timeNanos >= st->wakeNanos;
        break;
      case WaitKind::RealSeconds:
        due = !endOfFrame && st->armedFrame < s.frameCount && s.unscaledNanos >= st->wakeNanos;
        break;
      case WaitKind::Until:
        if (!endOfFrame && st->armedFrame < s.frameCount) {
          try {
            due = !st->until || st->until();
          } catch (...) {
            Debug::LogError("wait condition of a routine of \"" + st->owner->ObjectName() +
                            "\" failed: " + Debug::FailureText(std::current_exception()));
            // due stays false when the condition throws, so the stopped routine is not resumed
            // below.
            Stop(*st);
          }
        }
        break;
    }
    if (due) Resume(st);
  }
  // Erasing waits until the loop is over, since removal would shift the indexes it uses.
  if (dirty_) {
    dirty_ = false;
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& st) { return st->done; });
  }
}

void RoutineScheduler::StopAll() {
  // The list is emptied first, so destructors run by Stop that start or stop routines do not
  // disturb this loop.
  auto all = std::move(routines_);
  routines_.clear();
  for (auto& st : all) Stop(*st);
}

}  // namespace engine
