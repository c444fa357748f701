#include "scheduling/ThreadMgr.h"

#include <algorithm>
#include <utility>

#include "engine/Engine.h"
#include "engine/Time.h"

namespace Common {

ThreadMgr::~ThreadMgr() {
  StopWorkers();
  ThreadMgr* self = this;
  _instance.compare_exchange_strong(self, nullptr);
}

void ThreadMgr::Awake() {
  _mainThread = std::this_thread::get_id();
  _instance.store(this, std::memory_order_release);
}

int64_t ThreadMgr::SchedulingFrame() const {
  if (std::this_thread::get_id() != _mainThread || !engine::Engine::CurrentOrNull()) return -1;
  return engine::Time::FrameCount();
}

void ThreadMgr::OnDestroy() {
  StopWorkers();
  ThreadMgr* self = this;
  _instance.compare_exchange_strong(self, nullptr);
}

void ThreadMgr::StopWorkers() {
  std::vector<std::unique_ptr<ThreadHelper>> workers;
  {
    std::lock_guard<std::mutex> g(_lockHelpers);
    workers.swap(_threadHelpers);
  }
  for (auto& worker : workers) worker->Stop();
}

int32_t ThreadMgr::NewActionId() {
  std::lock_guard<std::mutex> g(_lockActionId);
  return _actionIdNum++;
}

int32_t ThreadMgr::ThreadFunc(ThreadHelper::TaskFunc func, float delayTimes, CompleteAction complateAc, bool isLoop, float loopTimes) {
  std::lock_guard<std::mutex> g(_lockHelpers);
  // A paused worker stays paused until it is restarted, and only this lock restarts them.
  for (auto& worker : _threadHelpers) {
    if (worker->ThreadState() != Common::ThreadState::Pause) continue;
    const int32_t id = NewActionId();
    _completeDic[id] = std::move(complateAc);
    if (const int64_t frame = SchedulingFrame(); frame >= 0) _scheduledFrame[id] = frame;
    worker->Restart(id, std::move(func), delayTimes, isLoop, loopTimes);
    return id;
  }
  if (static_cast<int64_t>(_threadHelpers.size()) >= MaxThreadCount()) return -1;
  const int32_t id = NewActionId();
  _completeDic[id] = std::move(complateAc);
  if (const int64_t frame = SchedulingFrame(); frame >= 0) _scheduledFrame[id] = frame;
  auto worker = std::make_unique<ThreadHelper>(static_cast<int32_t>(_threadHelpers.size()), id, std::move(func), delayTimes, isLoop, loopTimes);
  // Workers are stopped before this manager goes, and CompleteAC is never called after Stop.
  worker->CompleteAC = [this](int32_t done) { EnqueueComplete(done); };
  worker->Start();
  _threadHelpers.push_back(std::move(worker));
  return id;
}

int32_t ThreadMgr::GetActionIdOfOther(CompleteAction complateAc) {
  std::lock_guard<std::mutex> g(_lockHelpers);
  const int32_t id = NewActionId();
  _completeDic[id] = std::move(complateAc);
  return id;
}

int32_t ThreadMgr::PendingTasks() const {
  std::lock_guard<std::mutex> g(_lockHelpers);
  return static_cast<int32_t>(std::count_if(_threadHelpers.begin(), _threadHelpers.end(), [](const auto& worker) { return worker->HasPendingWork(); }));
}

void ThreadMgr::EnqueueComplete(int32_t id) {
  std::lock_guard<std::mutex> g(_lockQueue);
  _completeQueue.push_back(id);
}

void ThreadMgr::Update() {
  // The ids finished before this frame; ids queued while they are delivered wait for the
  // next frame, so a steady stream of completions cannot hold the frame.
  _delivering.clear();
  {
    std::lock_guard<std::mutex> g(_lockQueue);
    _delivering.swap(_completeQueue);
  }
  // Tasks handed over earlier in this same frame wait for the next one, ahead of later arrivals.
  if (!_delivering.empty() && engine::Engine::CurrentOrNull()) {
    const int64_t frame = engine::Time::FrameCount();
    std::vector<int32_t> later;
    {
      std::lock_guard<std::mutex> g(_lockHelpers);
      std::erase_if(_delivering, [&](int32_t id) {
        const auto it = _scheduledFrame.find(id);
        if (it == _scheduledFrame.end()) return false;
        if (it->second >= frame) {
          later.push_back(id);
          return true;
        }
        _scheduledFrame.erase(it);
        return false;
      });
    }
    if (!later.empty()) {
      std::lock_guard<std::mutex> g(_lockQueue);
      _completeQueue.insert(_completeQueue.begin(), later.begin(), later.end());
    }
  }
  for (size_t i = 0; i < _delivering.size(); ++i) {
    const int32_t id = _delivering[i];
    CompleteAction action;
    {
      std::lock_guard<std::mutex> g(_lockHelpers);
      auto it = _completeDic.find(id);
      if (it == _completeDic.end()) continue;  // unknown, or completed already
      action = std::move(it->second);
      _completeDic.erase(it);
    }
    if (!action) continue;
    try {
      action(id);
    } catch (...) {
      // The engine logs the failure; the ids behind this one are delivered next frame,
      // ahead of those that arrived since.
      std::lock_guard<std::mutex> g(_lockQueue);
      _completeQueue.insert(_completeQueue.begin(), _delivering.begin() + static_cast<std::ptrdiff_t>(i) + 1, _delivering.end());
      _delivering.clear();
      throw;
    }
  }
  _delivering.clear();
}

}  // namespace Common
