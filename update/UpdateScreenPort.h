// What the host controller asks of the update screen: its completion action (run when the
// content is current), the warm-up video reference it is handed, and the loading phase the
// host drives while it loads the game layer (steps, the files in progress, the close).
// The update screen component (ResDownLoadPanel) implements it.
//
// Thread rules: main thread only, except UpdateFileMapP, which the host's file reads call from
// worker threads (and the content stream from whichever thread reads it): an implementation
// guards its file map. Work that may outlive the screen reports through FileReports(), which
// drops reports once the screen has closed it (CloseFileReports, when it is destroyed).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/Transform.h"

namespace Tavrel {

class UpdateScreenPort;

// A report channel for file progress that any thread may keep: it forwards to its screen's
// UpdateFileMapP until the screen closes it, and drops reports from then on.
class FileProgressReports {
 public:
  explicit FileProgressReports(UpdateScreenPort* screen) : screen_(screen) {}
  void UpdateFileMapP(const std::string& name, float progress);
  // Waits for a report in progress, then drops every later one.
  void Close();
  bool IsOpen() {
    std::lock_guard<std::mutex> g(mutex_);
    return screen_ != nullptr;
  }

 private:
  std::mutex mutex_;
  UpdateScreenPort* screen_;
};

class UpdateScreenPort {
 public:
  using Action = std::function<void()>;

  UpdateScreenPort() : reports_(std::make_shared<FileProgressReports>(this)) {}
  virtual ~UpdateScreenPort() { CloseFileReports(); }
  UpdateScreenPort(const UpdateScreenPort&) = delete;
  UpdateScreenPort& operator=(const UpdateScreenPort&) = delete;

  // The action run when the content is current; the host sets its loading entry here.
  virtual const Action& CompleteAC() const = 0;
  virtual void SetCompleteAC(Action ac) = 0;
  // The warm-up video display, handed over when the screen is shown; the screen does not use it.
  virtual void SetMWarmupVideo(engine::Transform* video) = 0;
  // Development: an update may bring a game layer older than the newest this device has
  // loaded (the host's own setting, never in a shipping flavour). Off unless the host says so.
  virtual void SetAllowOlderLayer(bool) {}

  // Enters the loading phase with `totalCount` steps.
  virtual void StartLoad(int32_t totalCount) = 0;
  // From now on the bar follows the loading steps.
  virtual void SetHotLoading() = 0;
  // Adds a file in progress with value 0, or resets an existing one to 0.
  virtual void AddFileMapP(const std::string& name) = 0;
  // Sets the progress (0 to 1) of a file already added; other names are ignored. Any thread.
  virtual void UpdateFileMapP(const std::string& name, float progress) = 0;
  // Moves the loading phase to step `count` when it is beyond the current one; never back.
  virtual void UpdateCount(int32_t count) = 0;
  // Ends the loading phase and hides the screen. It also clears CoroutineHelper::HandleAc (the
  // close action that brought it here), so callers of that action invoke a copy of it.
  virtual void Complete() = 0;

  // The progress channel for work on other threads.
  const std::shared_ptr<FileProgressReports>& FileReports() const { return reports_; }

 protected:
  // Implementations call it when they are destroyed (their OnDestroy), before their file map goes.
  void CloseFileReports() { reports_->Close(); }

 private:
  std::shared_ptr<FileProgressReports> reports_;
};

inline void FileProgressReports::UpdateFileMapP(const std::string& name, float progress) {
  std::lock_guard<std::mutex> g(mutex_);
  if (screen_) screen_->UpdateFileMapP(name, progress);
}

inline void FileProgressReports::Close() {
  std::lock_guard<std::mutex> g(mutex_);
  screen_ = nullptr;
}

}  // namespace Tavrel
