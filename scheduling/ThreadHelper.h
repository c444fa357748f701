// One background worker: a thread that runs one task function at a time, either once
// (called again every 20 ms until it reports success, then reported through CompleteAC) or
// again and again with a fixed pause between passes (never finishing by itself).
//
// The worker sleeps on a condition variable, so Restart and Stop wake it at once from any
// wait: the first delay, the pause between passes, the 20 ms retry pause and the 100 ms poll
// while paused. After a task is done it keeps looking for the next one for a few tens of
// microseconds before it goes to sleep, so a quick Restart costs no kernel wake-up.
//
// A task function that throws is logged as an error with the worker's thread id (the first
// failure, then at most once a second for that worker) and is called again after 20 ms, the
// same pause as a false result.
//
// Thread rules: Start, Restart and Stop are called by the worker's controller (the main
// thread, or the pool under its lock), never by two threads at once. The task function and
// CompleteAC run on the worker's thread. ThreadState() may be read from any thread.
// Stop does not wait for a task function that is running: the thread is detached and ends
// when the function returns, and CompleteAC is never called after Stop has returned.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "scheduling/LogThrottle.h"

namespace Common {

enum class ThreadState : int32_t { Idle = 0, Busing = 1, Pause = 2, Stop = 3 };

class ThreadHelper {
 public:
  // A task: true means done.
  using TaskFunc = std::function<bool()>;
  using CompleteAction = std::function<void(int32_t)>;

  // The pause of a paused worker between two looks at its state; Restart wakes it earlier.
  static constexpr std::chrono::milliseconds kPausePoll{100};
  // The pause before a task whose last call returned false or threw is called again.
  static constexpr std::chrono::milliseconds kRetryPause{20};
  // A failing task is logged at most this often per worker.
  static constexpr std::chrono::seconds kFailureLogInterval{1};

  ThreadHelper(int32_t threadId, int32_t actionId, TaskFunc func, float delayTimes, bool isLoop, float loopTimes);
  // Stops the worker.
  ~ThreadHelper();
  ThreadHelper(const ThreadHelper&) = delete;
  ThreadHelper& operator=(const ThreadHelper&) = delete;

  // Starts the thread with the task given to the constructor; returns the thread id.
  int32_t Start();
  // Hands the worker its next task and wakes it from whatever wait it is in.
  void Restart(int32_t actionId, TaskFunc func, float delayTimes, bool isLoop, float loopTimes);
  // Stops the worker for good. A sleeping worker ends at once (its thread is joined); a
  // running task function is not waited for.
  void Stop();

  Common::ThreadState ThreadState() const { return _shared->_threadState.load(std::memory_order_acquire); }
  // True while a one-shot task handed to this worker is not yet reported: through its first
  // delay and its calls until CompleteAC has returned, but not while it waits the retry pause
  // after a failed call (a task that keeps failing would otherwise hold its waiter for ever).
  // Looping tasks never count. Any thread.
  bool HasPendingWork() const;
  int32_t GetThreadId() const { return _threadId; }

  // Called on the worker's thread with the action id when a one-shot task is done.
  // Set it before Start; it is not called after Stop has returned.
  CompleteAction CompleteAC;

 private:
  // What the worker's thread shares with its controller. The thread holds a reference of
  // its own, so a detached thread finishing a task outlives the helper safely.
  struct Shared {
    std::mutex mutex;  // guards everything below but the state
    std::condition_variable wake;
    // Held while CompleteAC runs, so Stop can wait out a completion in progress.
    std::mutex completeMutex;
    ThreadHelper* owner = nullptr;  // valid until Stop; read only under completeMutex

    int32_t _actionId = 0;
    TaskFunc _func;  // the next task, taken by the thread when it sees a new generation
    float _delayTimes = 0;
    bool _isLoop = false;
    bool _isDelayed = false;
    float _loopTimes = 0;
    bool _result = false;
    // Written by the controller (Restart, Stop) and by the worker (Pause).
    std::atomic<Common::ThreadState> _threadState{Common::ThreadState::Idle};

    uint64_t generation = 0;  // counts tasks handed over; a sleep or a call belongs to one
    uint64_t reportedGeneration = ~uint64_t{0};  // the last one-shot task whose completion returned
    uint64_t retryGeneration = ~uint64_t{0};     // the task now waiting its retry pause
    bool inTask = false;      // a task function is running
    std::thread::id threadId;

    LogThrottle failureLog{kFailureLogInterval};
  };

  class Worker;

  const int32_t _threadId;
  std::shared_ptr<Shared> _shared;
  std::thread _thread;
};

}  // namespace Common
