/*
 * Runs work later on the main thread: named timers, coroutines for next-frame calls and file
 * loads, and queued script commands. A timer's name maps to one index shared by its key, action
 * and timing, and indexes stay valid because entries are only removed all together, in Awake. Each
 * Update passes on at most one command and then advances the timers. Download batches go to a
 * downloader supplied from outside.
 */
#include "scheduling/CoroutineHelper.h"

#include <exception>
#include <memory>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/WebRequest.h"
#include "scheduling/ThreadMgr.h"

namespace Common {

namespace {

engine::Routine NextFrameCall(CoroutineHelper::Action ac) {
  co_await engine::NextFrame{};
  if (ac) ac();
}

// A request still in flight when its routine is stopped is aborted with it.
struct AbortUnlessDone {
  std::shared_ptr<engine::WebRequest> request;
  // Runs when the routine's frame is destroyed, whether it ended or was stopped.
  ~AbortUnlessDone() {
    if (request && !request->IsDone()) request->Abort();
  }
};

// Takes the path by value because the routine outlives the call that started it. On failure `ac`
// is not called; the warning is the only sign.
engine::Routine LoadBytesRoutine(std::string path, CoroutineHelper::BytesAction ac) {
  AbortUnlessDone guard{engine::WebRequest::Get(std::move(path))};
  const std::shared_ptr<engine::WebRequest>& request = guard.request;
  request->Send();
  co_await engine::WaitForRequest(request);
  // A 304 or a redirect that was not followed ends without an error but carries no body.
  if (const std::string error = request->ContentError(); !error.empty()) {
    engine::Debug::LogWarning(error);
    co_return;
  }
  if (ac) ac(request->Body());
}

}  // namespace

// The newest helper becomes the instance. The timer containers are cleared together, as they share
// indexes.
void CoroutineHelper::Awake() {
  _instance = this;
  _handleKey.clear();
  _actions.clear();
  _timings.clear();
  _handleDic.clear();
  if (!GetComponent<ThreadMgr>()) GetGameObject().AddComponent<ThreadMgr>();
  ScriptToHostQueue = {};
  ScriptToHostQueueEvent.RemoveAllListeners();
}

void CoroutineHelper::OnDestroy() {
  _loadHelper.reset();
  // An older helper's destruction must not unset a newer instance.
  if (_instance == this) _instance = nullptr;
}

bool CoroutineHelper::DownLoadRes(const std::string& key, std::vector<std::string> srcPath, std::vector<std::string> desPath,
                                  std::function<void(float, const std::string&)> progressAC, Action completeAC) {
  if (!_loadHelper) {
    engine::Debug::LogError("CoroutineHelper.DownLoadRes: no bulk downloader was given to the helper; batch '" + key + "' not started");
    return false;
  }
  return _loadHelper->AddBatch(key, std::move(srcPath), std::move(desPath), std::move(progressAC), std::move(completeAC), 10, 1);
}

void CoroutineHelper::Update() {
  if (!ScriptToHostQueue.empty()) {
    // Taken off the queue before the listeners run, so they may queue further commands.
    const std::string command = std::move(ScriptToHostQueue.front());
    ScriptToHostQueue.pop();
    ScriptToHostQueueEvent.Invoke(command);
  }
  RunDelayFuncs();
}

// A pass either adds the frame time or fires, not both. With a time of 0.05 and frames of 0.02,
// three passes reach 0.06 and the fourth fires. Loops restart from 0, dropping the excess; a time
// of 0 fires on the first pass.
void CoroutineHelper::RunDelayFuncs() {
  const float frameTime = engine::Time::DeltaTime();
  // By place, reading the count at every step: records armed by an action join this pass.
  for (size_t i = 0; i < _timings.size(); ++i) {
    Timing& t = _timings[i];
    if (!t.isRunning) continue;
    if (t.curTimes >= t.times) {
      if (_actions[i]) {
        // A copy runs, so an action that re-arms or stops its own name is not destroyed
        // while it runs.
        const Action ac = _actions[i];
        ac();
      }
      // Read again: the action may have re-armed this name, or armed new ones (which can
      // move the records).
      if (!_timings[i].isLoop) Stop(i);
      _timings[i].curTimes = 0;
    } else if (t.curTimes < t.times) {
      t.curTimes += frameTime;
    }
  }
}

void CoroutineHelper::StartDelayFunc(const std::string& name, bool isLoop, float time, Action ac) {
  auto it = _handleDic.find(name);
  if (it == _handleDic.end()) {
    // The size before the push is the index the new entries get.
    _handleDic.emplace(name, _handleKey.size());
    _handleKey.push_back(name);
    _actions.push_back(std::move(ac));
    _timings.push_back(Timing{time, 0.0f, isLoop, true});
    return;
  }
  const size_t i = it->second;
  // A known name reuses its place and starts counting from 0 again.
  _timings[i].isRunning = false;
  _timings[i].isLoop = isLoop;
  _timings[i].times = time;
  _actions[i] = std::move(ac);
  _timings[i].curTimes = 0;
  _timings[i].isRunning = true;
}

void CoroutineHelper::StopDelayFunc(const std::string& name) {
  auto it = _handleDic.find(name);
  if (it != _handleDic.end()) Stop(it->second);
}

// Keeps the name and its index, so the timer can be armed again and FindDelayFunc still finds it,
// not running.
void CoroutineHelper::Stop(size_t index) {
  _timings[index].isRunning = false;
  _actions[index] = nullptr;
  _timings[index].curTimes = 0;
}

std::optional<TimeFunc> CoroutineHelper::FindDelayFunc(const std::string& name) const {
  auto it = _handleDic.find(name);
  if (it == _handleDic.end()) return std::nullopt;
  const size_t i = it->second;
  const Timing& t = _timings[i];
  return TimeFunc{_handleKey[i], t.isLoop, t.isRunning, t.times, t.curTimes, _actions[i]};
}

engine::Routine CoroutineHelper::DelayFunc(float time, Action ac) {
  co_await engine::WaitForSeconds(time);
  if (ac) ac();
}

void CoroutineHelper::AsyncFunc(Action ac) { StartCoroutine(NextFrameCall(std::move(ac))); }

// Exceptions thrown while starting are logged here; DoCoroutine2 lets them through and returns the
// handle.
void CoroutineHelper::DoCoroutine(engine::Routine routine) {
  try {
    StartCoroutine(std::move(routine));
  } catch (const std::exception& e) {
    engine::Debug::Log(e.what());
  }
}

engine::Coroutine CoroutineHelper::DoCoroutine2(engine::Routine routine) { return StartCoroutine(std::move(routine)); }

// Reaches coroutines only; the named timers in _timings keep running.
void CoroutineHelper::StopAllDelayFunc() { StopAllCoroutines(); }

void CoroutineHelper::LoadBytes(const std::string& path, BytesAction ac) { StartCoroutine(LoadBytesRoutine(path, std::move(ac))); }

// Without a handler the message is dropped.
void CoroutineHelper::SendHostToScriptCmd(const std::string& msg) {
  if (_handleCMD) _handleCMD(msg);
}

}  // namespace Common
