// The headless stand-in for the update screen: what plays the screen's part in the start-up
// flow while the app has no update screen of its own. It draws nothing. When the run names a
// content server (RunsCheck, set by tavrel-host --content) it runs the real update check and
// writes what the screen would show to the log (status texts, the version text, every tenth of
// the download); the size prompt is confirmed at once. Otherwise it invokes its completion
// action in the frame after it is shown. It logs the loading steps the host reports and is
// closed by the close action. The real update screen replaces it at one place, step 9 of the
// host controller's start-up (HotFixMgr::Start).
// Thread rules: main thread only, except UpdateFileMapP (any thread; the file map is locked).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/Component.h"
#include "host/UpdateScreenPort.h"
#include "update/UpdateCheck.h"
#include "update/UpdateScreenView.h"

namespace Tavrel {

class HeadlessUpdateScreen : public engine::Behaviour, public UpdateScreenPort, public UpdateScreenView {
 public:
  // The update check runs (true) or the content is taken as current (false, the default).
  static inline bool RunsCheck = false;
  using Action = UpdateScreenPort::Action;  // the same type in both bases

  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  const Action& CompleteAC() const override { return _completeAC; }
  void SetCompleteAC(Action ac) override { _completeAC = std::move(ac); }
  void SetMWarmupVideo(engine::Transform* video) override { MWarmupVideo = video; }

  void StartLoad(int32_t totalCount) override;
  void SetHotLoading() override { _isHotLoading = true; }
  void AddFileMapP(const std::string& name) override;
  void UpdateFileMapP(const std::string& name, float progress) override;
  void ClearFileMapP() override;

  // What the update check shows, written to the log.
  void ShowProgressAndStatus() override {}
  void SetStatusText(const std::string& text) override;
  void _ToggleDianAim(bool) override {}
  void SetProgress(float) override {}
  void ShowVersionText(const std::string& text) override;
  void ShowSecondCamera(bool) override {}
  void ShowPopupContainer(bool) override {}
  void HideConsentScreen() override {}
  void _ToDownloadPopup(const std::string& sizeStr, UpdateScreenView::Action confirmAC) override;

  const UpdateCheck& Check() const { return _check; }
  void UpdateCount(int32_t count) override;
  void Complete() override;

  bool IsHotLoading() const { return _isHotLoading; }
  int32_t Count() const { return _count; }
  int32_t TotalCount() const { return _totalCount; }
  // The progress of a file in progress; -1 when it was never added.
  float FileProgress(const std::string& name) const;

  engine::Handle<engine::Transform> MWarmupVideo;

 private:
  Action _completeAC;
  bool _shown = false;
  bool _completePending = false;
  int64_t _shownFrame = 0;
  bool _isHotLoading = false;
  int32_t _count = 0;
  int32_t _totalCount = 0;
  mutable std::mutex _fileMapLock;  // guards _fileMapP
  std::unordered_map<std::string, float> _fileMapP;
  UpdateCheck _check{*this};
  std::string _statusText;
  int _loggedTenths = -1;  // of the download's progress
};

}  // namespace Tavrel
