/*
 * Appends queued texts to a recording file from a repeating worker. Toggle sets the recording flag
 * and clears what an earlier recording left; each pass reads that flag and either writes a batch
 * or empties the queue. Flag, path and queue pointer sit in a state shared with the worker, but
 * the queue is not owned and must outlive every pass.
 */
#include "device/AxisDataWriter.h"

#include <cstdio>
#include <filesystem>

#include "engine/Log.h"

namespace Common {

AxisDataWriter::AxisDataWriter(std::string dataRoot, AxisDataQueue& queue) : state_(std::make_shared<State>()) {
  state_->path = dataRoot + kFileName;
  state_->queue = &queue;
}

AxisDataWriter::~AxisDataWriter() { Stop(); }

void AxisDataWriter::Start() {
  if (worker_) return;
  // The worker holds the state, so a pass still running after Stop finds it alive.
  std::shared_ptr<State> state = state_;
  worker_ = std::make_unique<ThreadHelper>(
      kThreadId, kActionId,
      [state] {
        RunPass(*state);
        return true;
      },
      kFirstDelaySeconds, true, kLoopSeconds);
  worker_->Start();
}

void AxisDataWriter::Stop() {
  if (!worker_) return;
  worker_->Stop();
  worker_.reset();
}

void AxisDataWriter::Toggle(bool isOpen) {
  state_->recording.store(isOpen);
  state_->queue->Clear();
  if (!isOpen) return;
  std::error_code ec;
  if (std::filesystem::exists(state_->path, ec)) std::filesystem::remove(state_->path, ec);
  if (ec) engine::Debug::LogWarning("the earlier axis-data recording " + state_->path + " cannot be deleted: " + ec.message());
}

void AxisDataWriter::RunPass(State& state) {
  if (!state.recording.load()) {
    state.queue->Clear();
    return;
  }
  // Taken texts leave the queue before the file is opened and are not put back if writing fails.
  const std::string joined = state.queue->TakeJoined(kTextsPerPass);
  if (joined.empty()) return;
  std::FILE* file = std::fopen(state.path.c_str(), "ab");
  const bool written = file && std::fwrite(joined.data(), 1, joined.size(), file) == joined.size();
  // Closing flushes buffered bytes, so a write error may show up only here.
  const bool closed = file && std::fclose(file) == 0;
  if (!written || !closed) engine::Debug::LogWarning("axis data not written to " + state.path + ": the file cannot be written");
}

}  // namespace Common
