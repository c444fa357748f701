// The update screen: the app's first screen. It shows the status text with its row of dots,
// the progress bar and the version text while the update check (UpdateCheck, which it owns)
// reads the version files and downloads, asks for the download size on the platforms that
// want it (DownloadPopup), runs the consent screen first when the user has not agreed yet
// (AgreeMentPanelPre), and then stays up as the loading screen while the host loads the game
// layer, until the host completes it. It fits its masks and version text to the screen's
// aspect ratio, and offers a list of the files in progress outside release builds.
//
// The scene gives it its references (the fields prefixed m, the cameras, ObjPopup) and the named
// objects it looks up when it is created: "ChildObj", "ObjectPool" with "ui_1068", "ui_1069",
// "HeiBg" and "BaiBg", "DoubleBtn", "Mask0" and "Mask1" beside mSelfTrans; "ScrollView" (with
// its content's "Text"), "VerText", "Launcher_1", "Loading_Bg" (with its "Slider") and
// "DesText" (whose first child carries the dots animator) under mSelfTrans. A missing one is
// logged once as a scene-contract error and what needs it is skipped.
//
// Thread rules: main thread only, except UpdateFileMapP, which the host's file reads call from
// worker threads: the file progress map is locked, and the per-frame reading takes the lock once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Transform.h"
#include "update/UpdateCheck.h"
#include "update/UpdateScreenPort.h"
#include "update/UpdateScreenView.h"

namespace engine {
class Animator;
class Button;
class Canvas;
class RectTransform;
class ScrollRect;
class Slider;
class Text;
}  // namespace engine

namespace Tavrel {

class AgreeMentPanelPre;
class CanvasGroupNew;
class DownloadPopup;

class ResDownLoadPanel : public engine::Behaviour, public UpdateScreenView, public UpdateScreenPort {
 public:
  using Action = std::function<void()>;
  // The ramp of one loading step, per frame.
  static constexpr float kSpeed = 0.03f;
  // The delay between the screen's first frame and its start.
  static constexpr float kStartDelaySeconds = 0.25f;
  // A screen that changed by this many pixels in either direction is fitted again.
  static constexpr float kRefitPixels = 100.0f;
  // The file list is rebuilt this often (seconds).
  static constexpr float kListSeconds = 0.5f;

  // ---- references set by the scene ----
  engine::Handle<engine::RectTransform> mSelfTrans;
  engine::Handle<AgreeMentPanelPre> mAgreeMentPanel;
  engine::Handle<DownloadPopup> mDownloadPopup;
  engine::Handle<engine::Camera> uiCamera1;
  engine::Handle<engine::Camera> uiCamera2;
  engine::Handle<engine::Transform> ObjPopup;
  // Handed over by the host controller; the screen does not use it.
  engine::Handle<engine::Transform> MWarmupVideo;

  ResDownLoadPanel();
  ~ResDownLoadPanel() override;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ---- the host's port ----
  const Action& CompleteAC() const override { return _check.CompleteAC(); }
  void SetCompleteAC(Action ac) override { _check.SetCompleteAC(std::move(ac)); }
  void SetMWarmupVideo(engine::Transform* video) override { MWarmupVideo = video; }
  void SetAllowOlderLayer(bool allow) override { _check.GetOptions().allowOlderLayer = allow; }
  void StartLoad(int32_t totalCount) override;
  void SetHotLoading() override { _isHotLoading = true; }
  void AddFileMapP(const std::string& name) override;
  void UpdateFileMapP(const std::string& name, float progress) override;
  void UpdateCount(int32_t count) override;
  void Complete() override;

  // ---- what the update check shows ----
  void ShowProgressAndStatus() override;
  void SetStatusText(const std::string& text) override;
  void _ToggleDianAim(bool isOpen) override;
  void SetProgress(float value) override;
  void ShowVersionText(const std::string& text) override;
  void ShowSecondCamera(bool shown) override;
  void ShowPopupContainer(bool shown) override;
  void HideConsentScreen() override;
  void _ToDownloadPopup(const std::string& sizeStr, Action confirmAC) override;
  void ClearFileMapP() override;

  // The file list's button: shows or hides the list outside release builds.
  void _DoubleBtnClick();
  // Fits the masks, scalers and version text to the screen.
  void _Adaption();

  // ---- for tests and tools ----
  UpdateCheck& Check() { return _check; }
  bool IsAdapted() const { return _isAdapted; }
  bool IsHotLoading() const { return _isHotLoading; }
  bool IsOpen() const { return _isOpen; }
  float Width() const { return _width; }
  float Height() const { return _height; }
  int32_t Count() const { return _count; }
  int32_t TotalCount() const { return _totalCount; }
  // The file list's text as last built.
  const std::string& FileListText() const { return _rectTxtStrT; }
  // How many times the list text was built (release builds never build it).
  int64_t FileListBuilds() const { return _listBuilds; }
  // How many times the screen was fitted.
  int64_t Adaptions() const { return _adaptions; }
  // The value of a file in progress; -1 when it is not in the map.
  float FileProgress(const std::string& name) const;

 private:
  // The deferred start: fits the screen, then the consent screen or the check.
  void _OnEnable();
  void _Show() { _check._Show(); }
  void _UpdateBar();
  void _UpdateFileList();
  void _WatchSize();
  engine::Routine _RefitAtEndOfFrame();
  void _SetScalers(float match);
  void _ContractError(const std::string& what);

  UpdateCheck _check;

  engine::Handle<engine::Transform> _objectPool;
  engine::Handle<engine::Text> _desTxt;
  engine::Handle<engine::Text> _verTxt;
  float _width = 0, _height = 0;
  engine::Handle<CanvasGroupNew> _groupNew_1;
  engine::Handle<CanvasGroupNew> _groupNew_bg;
  engine::Handle<engine::Slider> _slider;
  engine::Handle<engine::Animator> _dianAnimator2;
  bool _isHotLoading = false;
  int32_t _count = 0;
  int32_t _totalCount = 0;
  float _curTime = 0;
  float _speed = kSpeed;
  float _p = 0;
  float _screenWidth = 0, _screenHeight = 0;
  engine::Handle<engine::RectTransform> _mask0;
  engine::Handle<engine::RectTransform> _mask1;
  engine::Handle<engine::Button> _doubleBtn;
  engine::Handle<engine::ScrollRect> _testScrollRect;
  engine::Handle<engine::Text> _scrollRectTxt;
  bool _isOpen = false;
  float _pTimes = 0;
  std::string _rectTxtStrT;
  bool _isAdapted = false;
  engine::Handle<engine::Canvas> _selfCanvas;
  float _pVal = 0, _pValOld = 0;

  // Guards _fileMapP: the host's file reads update it from worker threads. Ordered by name,
  // so the file list reads the same from frame to frame.
  mutable std::mutex _fileMapLock;
  std::map<std::string, float> _fileMapP;

  std::string _loggedStatus;
  int64_t _listBuilds = 0;
  int64_t _adaptions = 0;
};

}  // namespace Tavrel
