// The axis-data recording: a worker of its own (thread id -3, action id 1003) that waits 5 s
// once, then every second writes up to 200 queued texts, joined, to "/AxisDataFile.txt" under
// the persistent data root (UTF-8, appended, the file made when missing). While the recording
// is off each pass empties the queue instead. A pass never fails to its worker, so the worker
// never retries one; a file that cannot be written costs a warning and those texts.
// Thread rules: SetRecording, Toggle and Stop on the main thread; passes on the worker (or the
// caller of Pass, in tests). The switch is atomic, the queue locked.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "device/AxisDataQueue.h"
#include "scheduling/ThreadHelper.h"

namespace Common {

class AxisDataWriter {
 public:
  static constexpr int32_t kThreadId = -3;
  static constexpr int32_t kActionId = 1003;
  static constexpr float kFirstDelaySeconds = 5.0f;
  static constexpr float kLoopSeconds = 1.0f;
  static constexpr size_t kTextsPerPass = 200;
  static constexpr const char* kFileName = "/AxisDataFile.txt";

  // Writes below `dataRoot`, taking texts from `queue` (which outlives the writer).
  AxisDataWriter(std::string dataRoot, AxisDataQueue& queue);
  ~AxisDataWriter();
  AxisDataWriter(const AxisDataWriter&) = delete;
  AxisDataWriter& operator=(const AxisDataWriter&) = delete;

  // Starts the worker.
  void Start();
  // Stops the worker and drops it; a pass under way finishes on its own.
  void Stop();
  bool Running() const { return worker_ != nullptr; }
  const ThreadHelper* Worker() const { return worker_.get(); }

  // Sets the switch, empties the queue, and when switched on deletes an earlier recording.
  void Toggle(bool isOpen);
  bool Recording() const { return state_->recording.load(); }
  std::string FilePath() const { return state_->path; }

  // One pass, as the worker runs it.
  void Pass() { RunPass(*state_); }

 private:
  struct State {
    std::atomic<bool> recording{false};
    std::string path;
    AxisDataQueue* queue = nullptr;
  };
  static void RunPass(State& state);

  std::shared_ptr<State> state_;
  std::unique_ptr<ThreadHelper> worker_;
};

}  // namespace Common
