#include "scheduling/ThreadHelper.h"

#include <exception>
#include <string>

#include "engine/Log.h"

namespace Common {

namespace {

// How long a worker that just finished a task keeps looking for the next one before it
// sleeps on the condition variable.
constexpr std::chrono::microseconds kSpinBeforeSleep{50};

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Seconds to a whole number of milliseconds, truncated; negative is none, huge is capped.
std::chrono::milliseconds ToMillis(float seconds) {
  const float ms = seconds * 1000.0f;
  if (!(ms > 0.0f)) return std::chrono::milliseconds(0);
  constexpr float kMax = 1e12f;  // about 31 years
  return std::chrono::milliseconds(static_cast<int64_t>(ms < kMax ? ms : kMax));
}

}  // namespace

// The loop that runs on the worker's thread. It owns the task being run, taken from the
// shared slot when the controller hands over a new one, so Restart never replaces a
// function while it runs.
class ThreadHelper::Worker {
 public:
  Worker(std::shared_ptr<Shared> shared, int32_t threadId) : shared_(std::move(shared)), threadId_(threadId) {}

  void Run() {
    Shared& s = *shared_;
    std::unique_lock<std::mutex> lk(s.mutex);
    bool justFinished = false;
    for (;;) {
      const Common::ThreadState state = s._threadState.load(std::memory_order_acquire);
      if (state == Common::ThreadState::Stop) return;
      if (state == Common::ThreadState::Pause) {
        WaitWhilePaused(lk, justFinished);
        justFinished = false;
        continue;
      }
      if (gen_ != s.generation) {
        gen_ = s.generation;
        task_ = std::move(s._func);
        s._func = nullptr;
      }
      if (!s._isDelayed) {
        if (!Sleep(lk, ToMillis(s._delayTimes))) continue;
        s._isDelayed = true;
      }
      if (s._isLoop) {
        if (!Sleep(lk, ToMillis(s._loopTimes))) continue;
        if (task_) {
          while (CallTask(lk) == Outcome::False) {
          }
        }
        continue;
      }
      if (!task_) {
        s._threadState.store(Common::ThreadState::Pause, std::memory_order_release);
        s.reportedGeneration = gen_;
        continue;
      }
      Outcome outcome = CallTask(lk);
      while (outcome == Outcome::False) {
        if (!RetryPause(lk)) break;
        outcome = CallTask(lk);
      }
      if (outcome != Outcome::Done) continue;
      justFinished = Complete(lk);
    }
  }

 private:
  enum class Outcome { Done, False, Interrupted };

  // Stopped, or handed another task since this one was taken.
  bool Interrupted() const {
    return shared_->_threadState.load(std::memory_order_acquire) == Common::ThreadState::Stop || shared_->generation != gen_;
  }

  // Sleeps the whole time unless Restart or Stop comes first; false when interrupted.
  bool Sleep(std::unique_lock<std::mutex>& lk, std::chrono::milliseconds time) {
    if (time.count() <= 0) return !Interrupted();
    const auto until = std::chrono::steady_clock::now() + time;
    return !shared_->wake.wait_until(lk, until, [this] { return Interrupted(); });
  }

  // The pause before a failed task is called again; the task is not pending meanwhile.
  bool RetryPause(std::unique_lock<std::mutex>& lk) {
    shared_->retryGeneration = gen_;
    const bool slept = Sleep(lk, kRetryPause);
    shared_->retryGeneration = ~uint64_t{0};
    return slept;
  }

  void WaitWhilePaused(std::unique_lock<std::mutex>& lk, bool spin) {
    Shared& s = *shared_;
    auto paused = [&s] { return s._threadState.load(std::memory_order_acquire) == Common::ThreadState::Pause; };
    if (spin) {
      lk.unlock();
      const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
      for (unsigned i = 1; paused(); ++i) {
        CpuRelax();
        if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
      }
      lk.lock();
    }
    s.wake.wait_for(lk, kPausePoll, [&] { return !paused(); });
  }

  // Calls the task function outside the lock. A failure is logged (rate-limited) and
  // followed by the retry pause; the loop then starts over with the state unchanged.
  Outcome CallTask(std::unique_lock<std::mutex>& lk) {
    Shared& s = *shared_;
    if (Interrupted()) return Outcome::Interrupted;
    s.inTask = true;
    lk.unlock();
    bool result = false;
    std::exception_ptr failure;
    try {
      result = task_();
    } catch (...) {
      failure = std::current_exception();
    }
    lk.lock();
    s.inTask = false;
    if (failure) {
      ReportFailure(lk, failure);
      RetryPause(lk);
      return Outcome::Interrupted;
    }
    s._result = result;
    if (Interrupted()) return Outcome::Interrupted;
    return result ? Outcome::Done : Outcome::False;
  }

  void ReportFailure(std::unique_lock<std::mutex>& lk, const std::exception_ptr& failure) {
    Shared& s = *shared_;
    int64_t heldBack = 0;
    if (!s.failureLog.Allow(LogThrottle::Clock::now(), heldBack)) return;
    std::string message = "worker thread " + std::to_string(threadId_) + " (action " + std::to_string(s._actionId) +
                          "): task function failed: " + engine::Debug::FailureText(failure) + "; calling it again in 20 ms";
    if (heldBack > 0) message += " (" + std::to_string(heldBack) + " more failures since the last report)";
    lk.unlock();
    engine::Debug::LogError(message);
    lk.lock();
  }

  // A one-shot task is done: the id and the action are read, the worker is paused, then
  // the action runs. Returns false when the worker was stopped first.
  bool Complete(std::unique_lock<std::mutex>& lk) {
    Shared& s = *shared_;
    lk.unlock();
    {
      std::lock_guard<std::mutex> completing(s.completeMutex);
      lk.lock();
      if (Interrupted()) return false;
      const int32_t id = s._actionId;
      ThreadHelper* owner = s.owner;
      s._threadState.store(Common::ThreadState::Pause, std::memory_order_release);
      lk.unlock();
      task_ = nullptr;  // its captures go now, not at the next task
      if (owner && owner->CompleteAC) {
        try {
          owner->CompleteAC(id);
        } catch (...) {
          engine::Debug::LogError("worker thread " + std::to_string(threadId_) + " (action " + std::to_string(id) +
                                  "): completion action failed: " + engine::Debug::FailureText(std::current_exception()));
        }
      }
    }
    lk.lock();
    s.reportedGeneration = gen_;
    return true;
  }

  std::shared_ptr<Shared> shared_;
  const int32_t threadId_;
  TaskFunc task_;
  uint64_t gen_ = ~uint64_t{0};
};

ThreadHelper::ThreadHelper(int32_t threadId, int32_t actionId, TaskFunc func, float delayTimes, bool isLoop, float loopTimes)
    : _threadId(threadId), _shared(std::make_shared<Shared>()) {
  Shared& s = *_shared;
  s.owner = this;
  s._actionId = actionId;
  s._func = std::move(func);
  s._delayTimes = delayTimes;
  s._isLoop = isLoop;
  s._loopTimes = loopTimes;
}

ThreadHelper::~ThreadHelper() { Stop(); }

int32_t ThreadHelper::Start() {
  Shared& s = *_shared;
  {
    std::lock_guard<std::mutex> lk(s.mutex);
    if (s._threadState.load() == Common::ThreadState::Stop || _thread.joinable()) return _threadId;
    s._isDelayed = false;
    // Busing before the thread runs, so a quick first task cannot be paused and then
    // marked busy again behind the worker's back.
    s._threadState.store(Common::ThreadState::Busing, std::memory_order_release);
  }
  _thread = std::thread([worker = Worker(_shared, _threadId)]() mutable { worker.Run(); });
  return _threadId;
}

void ThreadHelper::Restart(int32_t actionId, TaskFunc func, float delayTimes, bool isLoop, float loopTimes) {
  Shared& s = *_shared;
  {
    std::lock_guard<std::mutex> lk(s.mutex);
    if (s._threadState.load() == Common::ThreadState::Stop) return;
    s._isLoop = isLoop;
    s._func = std::move(func);
    s._delayTimes = delayTimes;
    s._loopTimes = loopTimes;
    s._actionId = actionId;
    s._isDelayed = false;
    ++s.generation;
    s._threadState.store(Common::ThreadState::Busing, std::memory_order_release);
  }
  s.wake.notify_one();
}

bool ThreadHelper::HasPendingWork() const {
  Shared& s = *_shared;
  std::lock_guard<std::mutex> lk(s.mutex);
  const Common::ThreadState state = s._threadState.load(std::memory_order_acquire);
  if (state == Common::ThreadState::Idle || state == Common::ThreadState::Stop || s._isLoop) return false;
  return s.reportedGeneration != s.generation && s.retryGeneration != s.generation;
}

void ThreadHelper::Stop() {
  Shared& s = *_shared;
  bool running;
  {
    std::lock_guard<std::mutex> lk(s.mutex);
    s._threadState.store(Common::ThreadState::Stop, std::memory_order_release);
    running = s.inTask;
  }
  s.wake.notify_all();
  if (!_thread.joinable()) return;
  const bool onWorker = std::this_thread::get_id() == _thread.get_id();
  if (!onWorker) {
    // A completion already running finishes before Stop returns; none starts after.
    std::lock_guard<std::mutex> completing(s.completeMutex);
  }
  if (running || onWorker) {
    _thread.detach();
  } else {
    _thread.join();
  }
}

}  // namespace Common
