// The worker pool: a bounded list of one-shot workers that are reused once their task is
// done. Every task gets an action id (0, 1, 2, ... for the life of the manager, never
// reused); its completion action runs on the main thread in a later frame, in this
// component's Update, at most once per id.
//
// Thread rules: ThreadFunc, GetActionIdOfOther, EnqueueComplete, PendingTasks and MaxThreadCount may be
// called from any thread (ThreadFunc is usually called on the main thread; it is safe from
// others too, so producers need not hand their submissions over). Completion actions always
// run on the main thread. The component's hooks are main-thread only, as for every component.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "scheduling/ThreadHelper.h"

namespace Common {

class ThreadMgr : public engine::Behaviour {
 public:
  // Completions are delivered early in the frame, right after the main-thread helper
  // (CoroutineHelper, -900) and after the host controller (-1000), so that ordinary
  // components (order 0) see the results of finished work in the same frame.
  static constexpr int kExecutionOrder = -890;
  static constexpr int32_t kDefaultMaxThreadCount = 3;

  using CompleteAction = std::function<void(int32_t)>;

  // The one manager; null when there is none.
  static ThreadMgr* Instance() { return _instance.load(std::memory_order_acquire); }

  ~ThreadMgr() override;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Schedules a task on a paused worker, or on a new one while the list holds fewer than
  // MaxThreadCount workers. Returns its action id, or -1 when every worker is busy and the
  // list is full: then nothing is scheduled and complateAc is never called.
  int32_t ThreadFunc(ThreadHelper::TaskFunc func, float delayTimes, CompleteAction complateAc, bool isLoop, float loopTimes);
  // Takes an action id for work done elsewhere, which reports it through EnqueueComplete.
  int32_t GetActionIdOfOther(CompleteAction complateAc);
  // Queues a finished action id; its action runs on the main thread in the next Update.
  void EnqueueComplete(int32_t id);

  // One-shot tasks handed to workers and not yet reported (see ThreadHelper::HasPendingWork):
  // what a stepped run waits for before its next frame. Any thread.
  int32_t PendingTasks() const;

  int32_t MaxThreadCount() const { return _maxThreadCount.load(std::memory_order_relaxed); }
  void SetMaxThreadCount(int32_t count) { _maxThreadCount.store(count, std::memory_order_relaxed); }

 private:
  int32_t NewActionId();
  void StopWorkers();
  // The frame a task is handed over in, when that is the main thread's; -1 elsewhere.
  int64_t SchedulingFrame() const;

  static inline std::atomic<ThreadMgr*> _instance{nullptr};

  std::atomic<int32_t> _maxThreadCount{kDefaultMaxThreadCount};
  mutable std::mutex _lockHelpers;  // guards _threadHelpers, _completeDic and _scheduledFrame
  std::vector<std::unique_ptr<ThreadHelper>> _threadHelpers;
  // Completion action per id still to be completed. An entry goes once its id is completed:
  // a second completion of the id then finds nothing, as it would find an emptied entry.
  std::unordered_map<int32_t, CompleteAction> _completeDic;
  // The frame each task scheduled on the main thread was handed over in: a task that finishes
  // before this component's Update of that same frame is still delivered in the next one,
  // so how fast a worker is never moves a completion by a frame.
  std::unordered_map<int32_t, int64_t> _scheduledFrame;
  std::thread::id _mainThread;
  std::mutex _lockQueue;  // guards _completeQueue
  std::vector<int32_t> _completeQueue;  // finished ids in arrival order
  std::vector<int32_t> _delivering;     // main thread: the ids taken for this frame
  int32_t _actionIdNum = 0;
  std::mutex _lockActionId;  // guards _actionIdNum
};

}  // namespace Common
