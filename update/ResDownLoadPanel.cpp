/*
 * Drives one screen through two phases that share a progress bar. Awake looks up the scene objects
 * and hides them, Start schedules _OnEnable, and _OnEnable fits the layout once and leads,
 * directly or through the consent screen, to the update check. The check calls back into this
 * object as its view, while the per-frame Update turns the file map or the loading counters into
 * the bar's value. StartLoad, SetHotLoading, UpdateCount and Complete carry the second phase in
 * that order. The file map is the state shared between threads, so it is touched only under
 * _fileMapLock.
 */
#include "update/ResDownLoadPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "device/HandleSDK.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "scheduling/CoroutineHelper.h"
#include "settings/AppConfig.h"
#include "ui/CanvasGroupNew.h"
#include "update/AgreeMentPanelPre.h"
#include "update/DownloadPopup.h"
#include "util/AppPaths.h"
#include "util/UtilitySceneObjects.h"

namespace Tavrel {

using Common::AppConfig;
using Common::UtilitySceneObjects;
using engine::Debug;

namespace {

// An exact 16:9 screen gives 1.7778, just above this limit, so it counts as wide and not as tall.
constexpr float kWideRatio = 1.77f;
// This is about 2500 / 1080, so the side masks are needed only once the canvas is wider than 2500
// units at height 1080.
constexpr float kVeryWideRatio = 2.3149f;
constexpr float kSixteenByNine = 1.7777778f;
constexpr float kVersionInset = -142.0f;

void Show(engine::Component* c, bool shown) {
  if (c) c->GetGameObject().SetActive(shown);
}

// Both anchors sit on one point, so the size delta is the full size. With the pivot on that same
// point, a mask placed on an edge grows inward from it.
void Place(engine::RectTransform* rt, engine::Vector2 anchorAndPivot, engine::Vector2 size) {
  rt->SetAnchorMin(anchorAndPivot);
  rt->SetAnchorMax(anchorAndPivot);
  rt->SetPivot(anchorAndPivot);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition3D({0, 0, 0});
}

}  // namespace

// The check gets this object as its view while the object is still being built. That works because
// its constructor only keeps the reference and calls nothing on it.
ResDownLoadPanel::ResDownLoadPanel() : _check(*this) {}

// Also called from OnDestroy, so closing must stand being run twice. Here it runs in the
// destructor's body, while the file map and its mutex still exist.
ResDownLoadPanel::~ResDownLoadPanel() { CloseFileReports(); }

void ResDownLoadPanel::_ContractError(const std::string& what) {
  Debug::LogError("scene contract: the update screen has no " + what);
}

void ResDownLoadPanel::Awake() {
  engine::Transform* self = &GetTransform();
  // 1. The screen's own elements wait for the first fitting.
  if (engine::Transform* child = self->Find("ChildObj")) {
    child->GetGameObject().SetActive(false);
  } else {
    _ContractError("\"ChildObj\"");
  }
  // 2. The interface's pool: hidden until the first fitting, its dark background up.
  if (engine::GameObject* pool = engine::GameObject::Find("ObjectPool")) {
    _objectPool = &pool->GetTransform();
    pool->SetActive(false);
    // Set while the pool is hidden, so the right background is in place when _OnEnable shows the
    // pool again.
    for (const char* name : {"ui_1068", "ui_1069", "HeiBg"})
      if (engine::Transform* t = pool->GetTransform().Find(name)) t->GetGameObject().SetActive(true);
    if (engine::Transform* t = pool->GetTransform().Find("BaiBg")) t->GetGameObject().SetActive(false);
  } else {
    _ContractError("\"ObjectPool\" in the scene");
  }
  // 4. The screen's canvas draws through its camera; its scaler follows the aspect ratio.
  _selfCanvas = GetGameObject().GetComponent<engine::Canvas>();
  if (!_selfCanvas) _selfCanvas = engine::Canvas::Of(*self);
  if (_selfCanvas) {
    _selfCanvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
    _selfCanvas->worldCamera = uiCamera1;
  } else {
    _ContractError("canvas");
  }
  // The height is raised to at least 1, so a screen that reports 0 does not divide by zero. This
  // sets only a first scaler match; _Adaption sets it again with the masks.
  const float ratio = static_cast<float>(engine::Screen::Width()) / static_cast<float>(std::max(1, engine::Screen::Height()));
  if (_selfCanvas)
    if (auto* scaler = _selfCanvas->GetGameObject().GetComponent<engine::CanvasScaler>()) scaler->SetMatchWidthOrHeight(ratio > kWideRatio ? 1.0f : 0.0f);

  engine::RectTransform* root = mSelfTrans.Get();
  if (!root) {
    _ContractError("mSelfTrans");
  } else {
    // Without a parent the siblings are looked for below mSelfTrans itself, so the lookups still
    // have a valid start.
    engine::Transform* beside = root->Parent() ? root->Parent() : root;
    // 5. The file list and its button.
    _doubleBtn = UtilitySceneObjects::GetComponent<engine::Button>("DoubleBtn", beside);
    if (_doubleBtn) {
      // The button keeps this action and may hold it longer than the screen lives, so it captures
      // a handle and checks it on each press instead of capturing this.
      engine::Handle<ResDownLoadPanel> me(this);
      UtilitySceneObjects::RegisterBtn(_doubleBtn.Get(), [me] {
        if (ResDownLoadPanel* p = me.Get()) p->_DoubleBtnClick();
      });
    } else {
      _ContractError("\"DoubleBtn\"");
    }
    if (engine::Transform* list = root->Find("ScrollView")) {
      _testScrollRect = list->GetGameObject().GetComponent<engine::ScrollRect>();
      if (_testScrollRect && _testScrollRect->content) _scrollRectTxt = UtilitySceneObjects::GetComponent<engine::Text>("Text", _testScrollRect->content.Get());
    }
    if (_scrollRectTxt) {
      _scrollRectTxt->SetText("");
    } else {
      _ContractError("\"ScrollView\" with a content \"Text\"");
    }
    if (engine::Transform* m = beside->Find("Mask0")) _mask0 = dynamic_cast<engine::RectTransform*>(m);
    if (engine::Transform* m = beside->Find("Mask1")) _mask1 = dynamic_cast<engine::RectTransform*>(m);
    _verTxt = UtilitySceneObjects::GetComponent<engine::Text>("VerText", root);
    if (engine::Transform* t = root->Find("Launcher_1")) _groupNew_1 = t->GetGameObject().GetComponent<CanvasGroupNew>();
    if (engine::Transform* t = root->Find("Loading_Bg")) _groupNew_bg = t->GetGameObject().GetComponent<CanvasGroupNew>();
    if (engine::Transform* t = root->Find("Loading_Bg/Slider")) _slider = t->GetGameObject().GetComponent<engine::Slider>();
    if (!_slider) _ContractError("\"Loading_Bg/Slider\"");
    if (engine::Transform* t = root->Find("DesText")) {
      _desTxt = t->GetGameObject().GetComponent<engine::Text>();
      if (t->ChildCount() > 0) _dianAnimator2 = t->GetChild(0)->GetGameObject().GetComponent<engine::Animator>();
    }
    if (!_desTxt || !_dianAnimator2) _ContractError("\"DesText\" with its dots animator");
  }
  // 7. Neither popup is up yet.
  Show(mDownloadPopup.Get(), false);
  Show(mAgreeMentPanel.Get(), false);
}

void ResDownLoadPanel::Start() {
  // Shown at once, started a quarter second later, after the host's own start has finished.
  Common::CoroutineHelper* helper = Common::CoroutineHelper::Instance();
  engine::Handle<ResDownLoadPanel> me(this);
  auto begin = [me] {
    ResDownLoadPanel* p = me.Get();
    if (!p) return;
    // Hiding and showing the object again restarts what runs on it (the dots among them).
    p->GetGameObject().SetActive(false);
    p->GetGameObject().SetActive(true);
    p->_OnEnable();
  };
  if (helper) {
    helper->DoCoroutine(Common::CoroutineHelper::DelayFunc(kStartDelaySeconds, begin));
  } else {
    Debug::LogError("update screen: no main-thread helper (CoroutineHelper); it starts on its own clock");
    Invoke(begin, kStartDelaySeconds);
  }
  if (_desTxt) _desTxt->SetText(UpdateCheck::kChecking);
  if (_verTxt) _verTxt->GetGameObject().SetActive(false);
  _ToggleDianAim(false);
  _ToggleDianAim(true);
}

// Runs its body once. The flag is set first and also opens the way for _RefitAtEndOfFrame, so a
// second call neither fits the screen nor starts the check again.
void ResDownLoadPanel::_OnEnable() {
  if (_isAdapted) return;
  _isAdapted = true;
  _Adaption();
  if (engine::Transform* child = GetTransform().Find("ChildObj")) child->GetGameObject().SetActive(true);
  if (_objectPool) _objectPool->GetGameObject().SetActive(true);
  const int32_t platform = Common::AppPaths::GetCurrentPlatform();
  // The check starts directly only when IsFirstStart() is true and, on platforms 0 and 1, the
  // privacy terms are agreed to. Platform 2 with IsFirstStart() true goes straight on; with false,
  // every platform goes to the consent screen.
  if (AppConfig::IsFirstStart() && ((platform != 0 && platform != 1) || AppConfig::IsAgreeToPrivacy())) {
    _Show();
    return;
  }
  // The bar and text stay hidden behind the consent screen; the check's _Show brings them back
  // through ShowProgressAndStatus.
  Show(_slider.Get(), false);
  Show(_desTxt.Get(), false);
  if (ObjPopup) ObjPopup->GetGameObject().SetActive(true);
  Show(mDownloadPopup.Get(), false);
  if (AgreeMentPanelPre* consent = mAgreeMentPanel.Get()) {
    consent->GetGameObject().SetActive(true);
    engine::Handle<ResDownLoadPanel> me(this);
    consent->Init([me] {
      if (ResDownLoadPanel* p = me.Get()) p->_Show();
    });
  } else {
    _ContractError("consent screen (mAgreeMentPanel); the check starts without it");
    _Show();
  }
}

void ResDownLoadPanel::_SetScalers(float match) {
  if (_objectPool)
    if (auto* s = _objectPool->GetGameObject().GetComponent<engine::CanvasScaler>()) s->SetMatchWidthOrHeight(match);
  if (_selfCanvas)
    if (auto* s = _selfCanvas->GetGameObject().GetComponent<engine::CanvasScaler>()) s->SetMatchWidthOrHeight(match);
}

// Works in canvas units on a 1920 x 1080 base, growing the side that has room to spare. A 2400 x
// 1080 screen stays 2400 x 1080, while 1024 x 768 becomes 1920 x 1440.
void ResDownLoadPanel::_Adaption() {
  ++_adaptions;
  const float w = static_cast<float>(engine::Screen::Width());
  const float h = static_cast<float>(std::max(1, engine::Screen::Height()));
  if (w / h < kSixteenByNine) {
    _width = 1920.0f;
    _height = h / (w / 1920.0f);
  } else {
    _width = w / (h / 1080.0f);
    _height = 1080.0f;
  }
  AppConfig::SetCanvasWidth(_width);
  AppConfig::SetCanvasHeight(_height);
  // These pixel sizes are the baseline _WatchSize compares with, so each fitting must store them
  // or the refit would be started every frame.
  _screenWidth = w;
  _screenHeight = h;

  engine::RectTransform* mask0 = _mask0.Get();
  engine::RectTransform* mask1 = _mask1.Get();
  engine::RectTransform* version = _verTxt ? dynamic_cast<engine::RectTransform*>(&_verTxt->GetTransform()) : nullptr;
  if (_width / _height > kWideRatio) {
    _SetScalers(1.0f);
    float x = kVersionInset;
    if (_width / _height > kVeryWideRatio) {
      // A canvas 2700 wide gets two side masks of 100, leaving 2500 between them, and the version
      // text moves in by the same 100, to -242. The 4 extra units of height let the masks overlap
      // the edges.
      const engine::Vector2 size{std::fabs(2500.0f - _width) * 0.5f, _height + 4.0f};
      if (mask0) Place(mask0, {0, 0.5f}, size);
      if (mask1) Place(mask1, {1, 0.5f}, size);
      x = std::fabs(2500.0f - _width) * -0.5f + kVersionInset;
    } else {
      if (mask0) mask0->GetGameObject().SetActive(false);
      if (mask1) mask1->GetGameObject().SetActive(false);
    }
    if (version) {
      version->SetAnchorMin({1, 1});
      version->SetAnchorMax({1, 1});
      version->SetPivot({0.5f, 0.5f});
      version->SetAnchoredPosition3D({x, -40.5f, 0});
    }
  } else {
    _SetScalers(0.0f);
    // At 1920 x 1440 each band is 180 high, which leaves 1080 between them.
    const engine::Vector2 size{_width + 4.0f, std::fabs(1080.0f - _height) * 0.5f};
    if (mask0) Place(mask0, {0.5f, 1}, size);
    if (mask1) Place(mask1, {0.5f, 0}, size);
    if (version) {
      version->SetAnchorMin({1, 0.5f});
      version->SetAnchorMax({1, 0.5f});
      version->SetPivot({0.5f, 0.5f});
      // Measured from the middle, 499.5 is 540 - 40.5, so the text sits 40.5 below the top of the
      // 1080 area, just as in the wide layout.
      version->SetAnchoredPosition3D({kVersionInset, 499.5f, 0});
    }
  }
}

void ResDownLoadPanel::Update() {
  _UpdateBar();
  _UpdateFileList();
  _WatchSize();
}

// While the check runs, the bar is the sum of the files' fractions over their number: files at 1,
// 0.5, 0 and 0 give 1.5 / 4 = 0.375. The highest sum so far is kept in _pValOld, so a file set
// back to 0 for another fetch does not pull the bar back.
void ResDownLoadPanel::_UpdateBar() {
  if (_check.IsRunning()) {
    size_t entries = 0;
    {
      std::lock_guard<std::mutex> g(_fileMapLock);
      _pVal = 0;
      for (const auto& [name, value] : _fileMapP)
        if (value >= 0.0f && value <= 1.0f) _pVal += value;
      entries = _fileMapP.size();
    }
    if (_pVal > _pValOld) _pValOld = _pVal;
    if (entries > 0 && _slider) _slider->SetValue(_pValOld / static_cast<float>(entries));
  } else if (_isHotLoading) {
    // Within a step the ramp gains 0.03 a frame and is full after 34 frames, then waits for
    // UpdateCount. With 3 of 10 steps done and the ramp at 0.5 the bar shows 0.35; the cap at
    // _totalCount holds it at full after the last step.
    _curTime = _curTime >= 1.0f ? 1.0f : _curTime + _speed;
    _p = std::min(std::clamp(_curTime, 0.0f, 1.0f) + static_cast<float>(_count), static_cast<float>(_totalCount));
    if (_totalCount > 0 && _slider) _slider->SetValue(_p / static_cast<float>(_totalCount));
  }
}

void ResDownLoadPanel::_UpdateFileList() {
  if (!(_check.IsRunning() || _isHotLoading) || AppConfig::IsRelease) return;
  if (_pTimes < kListSeconds) {
    _pTimes += engine::Time::DeltaTime();
    return;
  }
  const char* verb = _check.IsRunning() ? "下载" : "加载";
  std::string text;
  {
    std::lock_guard<std::mutex> g(_fileMapLock);
    for (const auto& [name, value] : _fileMapP) {
      // Files not yet begun (0) and finished ones (1) are left out, so the list holds just those
      // under way.
      if (!(value > 0.0f && value < 1.0f)) continue;
      char percent[32];
      std::snprintf(percent, sizeof percent, "%.2f", static_cast<double>(value) * 100.0);
      text.append(verb).append(" ").append(name).append("  ").append(percent).append("%\n");
    }
  }
  _rectTxtStrT = std::move(text);
  ++_listBuilds;
  if (_scrollRectTxt) _scrollRectTxt->SetText(_rectTxtStrT);
  _pTimes = 0;
}

// The baseline moves only with a fitting, so small changes add up: from 1920 wide, 1860 does
// nothing but 1820 starts a refit.
void ResDownLoadPanel::_WatchSize() {
  const float w = static_cast<float>(engine::Screen::Width());
  const float h = static_cast<float>(engine::Screen::Height());
  if (std::fabs(w - _screenWidth) >= kRefitPixels || std::fabs(h - _screenHeight) >= kRefitPixels) StartCoroutine(_RefitAtEndOfFrame());
}

engine::Routine ResDownLoadPanel::_RefitAtEndOfFrame() {
  co_await engine::EndOfFrame{};
  // Before the first fitting the baseline is 0, so _WatchSize already starts this routine; the
  // flag keeps it from fitting ahead of _OnEnable.
  if (_isAdapted) _Adaption();
}

void ResDownLoadPanel::_DoubleBtnClick() {
  if (AppConfig::IsRelease) return;
  _isOpen = !_isOpen;
  Show(_testScrollRect.Get(), _isOpen);
}

void ResDownLoadPanel::OnDestroy() { CloseFileReports(); }

// ---- loading phase --------------------------------------------------------------------------

void ResDownLoadPanel::StartLoad(int32_t totalCount) {
  if (AppConfig::IsLog)
    Debug::Log(AppConfig::DateVer + " " + AppConfig::ShowVer + " base:" + AppConfig::InnerVer + " res:" + AppConfig::ResVer);
  SetStatusText("玩命加载中");
  _ToggleDianAim(true);
  SetProgress(0.0f);
  // The counters are only prepared here. The ramp shows once SetHotLoading has been called and the
  // check has stopped running, and a total of 0 leaves the bar untouched.
  _count = 0;
  _curTime = 0;
  _totalCount = totalCount;
  Common::HandleSDK* bridge = Common::HandleSDK::Instance();
  if (!bridge) {
    Debug::LogWarning("update screen: there is no device bridge (HandleSDK); the device information, band and crash reports are not started");
    return;
  }
  // Each on its own: a plugin that lacks one still gets the others.
  const int32_t platform = Common::AppPaths::GetCurrentPlatform();
  // Catches everything, so a failure in one bridge call is logged and cannot stop the calls after
  // it or reach the host.
  const auto call = [](const char* what, auto&& f) {
    try {
      f();
    } catch (...) {
      Debug::LogError(std::string("update screen: ") + what + " failed: " + Debug::FailureText(std::current_exception()));
    }
  };
  call("GetDeviceInfo", [bridge] { bridge->GetDeviceInfo(); });
  if (platform != 0 && platform != 5) call("InitQuendaSDK", [bridge] { bridge->InitQuendaSDK(""); });
  call("InitCrashReport", [bridge] { bridge->InitCrashReport(); });
}

void ResDownLoadPanel::AddFileMapP(const std::string& name) {
  std::lock_guard<std::mutex> g(_fileMapLock);
  _fileMapP[name] = 0.0f;
}

// A name not in the map is ignored, so a late report from a worker cannot bring back an entry
// after ClearFileMapP.
void ResDownLoadPanel::UpdateFileMapP(const std::string& name, float progress) {
  std::lock_guard<std::mutex> g(_fileMapLock);
  const auto it = _fileMapP.find(name);
  if (it != _fileMapP.end()) it->second = progress;
}

float ResDownLoadPanel::FileProgress(const std::string& name) const {
  std::lock_guard<std::mutex> g(_fileMapLock);
  const auto it = _fileMapP.find(name);
  return it == _fileMapP.end() ? -1.0f : it->second;
}

void ResDownLoadPanel::ClearFileMapP() {
  {
    std::lock_guard<std::mutex> g(_fileMapLock);
    _fileMapP.clear();
  }
  // A later batch (after a retry) starts its own sum.
  _pValOld = 0;
}

// An equal or smaller count is ignored, so the bar does not step back and the ramp is not
// restarted. Going from 3 to 4 loses nothing: 3 plus a full ramp equals 4 plus an empty one.
void ResDownLoadPanel::UpdateCount(int32_t count) {
  if (count <= _count) return;
  _count = count;
  _curTime = 0;
}

void ResDownLoadPanel::Complete() {
  Debug::Log("update screen: closed");
  SetProgress(1.0f);
  _isHotLoading = false;
  // This action is static and outlives the screen, so it is dropped here.
  Common::CoroutineHelper::HandleAc = nullptr;
  GetGameObject().SetActive(false);
}

// ---- what the check shows -------------------------------------------------------------------

void ResDownLoadPanel::ShowProgressAndStatus() {
  Show(_slider.Get(), true);
  Show(_desTxt.Get(), true);
}

void ResDownLoadPanel::SetStatusText(const std::string& text) {
  // Each new text is logged too: a run without a display follows the screen in its log.
  if (text != _loggedStatus) {
    _loggedStatus = text;
    Debug::Log("update screen: " + text);
  }
  if (_desTxt) _desTxt->SetText(text);
}

void ResDownLoadPanel::_ToggleDianAim(bool isOpen) {
  engine::Animator* dots = _dianAnimator2.Get();
  if (!dots) return;
  dots->GetGameObject().SetActive(isOpen);
  if (isOpen) {
    dots->SetEnabled(false);
    dots->SetEnabled(true);
  }
}

void ResDownLoadPanel::SetProgress(float value) {
  // A bar the check sets starts the next download sum afresh.
  _pValOld = 0;
  if (_slider) _slider->SetValue(value);
}

void ResDownLoadPanel::ShowVersionText(const std::string& text) {
  // Logged before the check for the text object, so the version reaches the log even when the
  // scene has no "VerText".
  Debug::Log("update screen: version text \"" + text + "\"");
  if (!_verTxt) return;
  _verTxt->SetText(text);
  _verTxt->GetGameObject().SetActive(true);
}

void ResDownLoadPanel::ShowSecondCamera(bool shown) { Show(uiCamera2.Get(), shown); }

void ResDownLoadPanel::ShowPopupContainer(bool shown) {
  if (ObjPopup) ObjPopup->GetGameObject().SetActive(shown);
}

void ResDownLoadPanel::HideConsentScreen() { Show(mAgreeMentPanel.Get(), false); }

// Without a popup the action is run at once, since the check would otherwise wait for a
// confirmation that cannot come. With one, OnInit comes before the popup is shown, so it appears
// with its size and action already set.
void ResDownLoadPanel::_ToDownloadPopup(const std::string& sizeStr, Action confirmAC) {
  DownloadPopup* popup = mDownloadPopup.Get();
  if (!popup) {
    _ContractError("size prompt (mDownloadPopup); the download goes on without asking");
    if (confirmAC) confirmAC();
    return;
  }
  Debug::Log("update screen: size prompt " + sizeStr);
  popup->OnInit(sizeStr, std::move(confirmAC));
  popup->GetGameObject().SetActive(true);
}

}  // namespace Tavrel
