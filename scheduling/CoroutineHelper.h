// The main-thread helper: the one component on which the host and the game layer run
// deferred and repeated work on the main thread.
//
// - Named delay functions, counted down frame by frame (StartDelayFunc, StopDelayFunc).
// - Routines: one-shot delays (DelayFunc), next-frame calls (AsyncFunc), starting and
//   stopping routines on this component (DoCoroutine, DoCoroutine2, StopAllDelayFunc).
// - LoadBytes: a web GET (file URLs included) whose body is handed to an action.
// - The command channels: host to game layer through the hook set with SetHandleCMD, game
//   layer to host through ScriptToHostQueue, delivered one command a frame through
//   ScriptToHostQueueEvent.
// - The static hooks through which loading progress reaches the update screen.
// Creating it also creates the worker pool (ThreadMgr) on the same object.
//
// Each frame, in this order: at most one queued command is delivered; then one pass over
// the named delay functions in the order first armed. The pass reads the number of names
// again at every step, so names armed during the pass are visited in the same pass. A
// running function whose counted time has reached its delay runs its action; then, read
// again (the action may have re-armed it), a one-shot is stopped, and its count starts
// over from 0. Otherwise a running function adds the frame's scaled time. A failure in an
// action ends that frame's pass (the engine logs it); the record is left as it was, so it
// runs again in the next frame.
//
// Downloads: the owner gives the helper its bulk downloader (SetDownloader; the host controller
// gives it update/DownLoadHelper), and `DownLoadRes` hands it batches in transfer mode 1 with
// 10 transfers at a time. The helper owns it and drops it when destroyed.
//
// Thread rules: main thread only. PreLoadFile may be invoked from whichever thread reads a
// preloaded file, also while the main thread replaces it (it holds its own lock), and what
// it calls guards itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "scheduling/BatchDownloader.h"
#include "scheduling/LockedAction.h"
#include "scheduling/StringEvent.h"
#include "scheduling/TimeFunc.h"

namespace Common {

class CoroutineHelper : public engine::Behaviour {
 public:
  // Early in the frame: after the host controller (-1000) and before the worker pool
  // (ThreadMgr, -890) and ordinary components (0), so commands and delay actions of a frame
  // are seen by the rest of that frame.
  static constexpr int kExecutionOrder = -900;

  using Action = std::function<void()>;
  using TextAction = std::function<void(const std::string&)>;
  using BytesAction = std::function<void(const std::vector<uint8_t>&)>;

  // The one helper; null when there is none.
  static CoroutineHelper* Instance() { return _instance; }

  // The close action the game layer calls when its start-up is done.
  static inline Action HandleAc;
  // Reports the running count of finished preload steps.
  static inline std::function<void(int32_t)> PreLoadP;
  // Reports the read fraction of a preloaded file; the threads that read files call it.
  static inline LockedAction<void(const std::string&, float)> PreLoadFile;
  // Announces a preloaded file.
  static inline TextAction AddPreLoadFile;
  // Commands from the game layer to the host, oldest first.
  static inline std::queue<std::string> ScriptToHostQueue;
  // Delivers one dequeued command to its listeners.
  static inline StringEvent ScriptToHostQueueEvent;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Named delay functions.
  void StartDelayFunc(const std::string& name, bool isLoop, float time, Action ac);
  void StopDelayFunc(const std::string& name);
  // The record of a name as it stands now; none when the name was never armed.
  std::optional<TimeFunc> FindDelayFunc(const std::string& name) const;

  // A routine that waits `time` seconds of scaled time, then runs ac. Not started.
  static engine::Routine DelayFunc(float time, Action ac);
  // Runs ac in the next frame, as a routine of this component.
  void AsyncFunc(Action ac);
  // Starts a routine on this component; a failure to start is logged (plain line) only.
  void DoCoroutine(engine::Routine routine);
  // Starts a routine on this component; a failure to start reaches the caller.
  engine::Coroutine DoCoroutine2(engine::Routine routine);
  // Stops every routine of this component; named delay functions go on counting.
  void StopAllDelayFunc();

  // GETs `path` (a URL) in a routine of this component; ac receives the whole body of a 2xx
  // answer. A failed request, or an answer that carries no content (a 304, a redirect that was
  // not followed), is logged as a warning with its error text, and ac is not called.
  void LoadBytes(const std::string& path, BytesAction ac);

  // Hands a batch to the bulk downloader: srcPath[i] is downloaded to desPath[i] in transfer
  // mode 1, 10 at a time; progressAC(completed fraction, URL) after each file, completeAC once
  // at the end. False when a batch with this key is still running (or the batch is refused),
  // and when the helper was given no downloader (logged as an error).
  bool DownLoadRes(const std::string& key, std::vector<std::string> srcPath, std::vector<std::string> desPath,
                   std::function<void(float, const std::string&)> progressAC, Action completeAC);
  // The bulk downloader, owned from here on; null takes it away.
  void SetDownloader(std::unique_ptr<BatchDownloader> downloader) { _loadHelper = std::move(downloader); }
  BatchDownloader* Downloader() const { return _loadHelper.get(); }

  // The host-to-game-layer command hook; the host controller may set the field directly.
  void SetHandleCMD(TextAction ac) { _handleCMD = std::move(ac); }
  void SendHostToScriptCmd(const std::string& msg);
  TextAction _handleCMD;

 private:
  static inline CoroutineHelper* _instance = nullptr;

  std::unique_ptr<BatchDownloader> _loadHelper;

  void RunDelayFuncs();
  void Stop(size_t index);

  // A record's counting state, kept apart from its name and action so that a frame's pass
  // sweeps only these few bytes per record.
  struct Timing {
    float times = 0;
    float curTimes = 0;
    bool isLoop = false;
    bool isRunning = false;
  };

  // The records, by their place in the order first armed: names, actions and timings side
  // by side. Records are never removed, so a place is a record's for good.
  std::vector<std::string> _handleKey;
  std::vector<Action> _actions;
  std::vector<Timing> _timings;
  // Name to the record's place.
  std::unordered_map<std::string, size_t> _handleDic;
};

}  // namespace Common
