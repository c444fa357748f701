/*
 * Carries calls from the game to the platform plugin's classes and routes the plugin's named
 * messages back to stored actions. Awake sets up the motion path and Start creates the host and
 * login classes, while the band class exists only after InitQuendaSDK. A band operation usually
 * stores its callback in a slot, then calls the plugin if asked. The answer arrives later through
 * OnPluginMessage, which finds the matching callback in a table, and that callback runs the slot's
 * action. Motion data skips the slots and goes to the converter. The game's shared actions and
 * flags are static, so they outlive any one bridge object.
 */
#include "device/HandleSDK.h"

#include <cctype>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "scheduling/CoroutineHelper.h"
#include "settings/AppConfig.h"
#include "settings/DeploymentSettings.h"

namespace Common {

using engine::Debug;
using engine::plugin::Plugin;
using engine::plugin::PluginClass;

namespace {

// The callbacks by the names the plugin sends.
using Callback = void (HandleSDK::*)(const HandleSDK::Text&);
struct CallbackEntry {
  std::string_view name;
  Callback callback;
};
// OnPluginMessage compares these names whole and case-sensitively, so a new callback needs a row
// here as well as a method, or its messages end in the unknown-callback warning. Two names may
// share one method: QuendaHasOnSportCallback and QuendaDeviceHasOnSportCallback both run the
// on-sport action.
constexpr CallbackEntry kCallbacks[] = {
    {"RequestPermissionReturn", &HandleSDK::RequestPermissionReturn},
    {"AndroidSettingsOpen", &HandleSDK::AndroidSettingsOpen},
    {"CurDeviceModeCallback", &HandleSDK::CurDeviceModeCallback},
    {"SwitchCurDeviceModeCallback", &HandleSDK::SwitchCurDeviceModeCallback},
    {"QuendaAccountInfoCallback", &HandleSDK::QuendaAccountInfoCallback},
    {"QuendaDeviceStateCallback", &HandleSDK::QuendaDeviceStateCallback},
    {"QuendaDeviceConnectStateCallback", &HandleSDK::QuendaDeviceConnectStateCallback},
    {"QuendaAxisDataCallback", &HandleSDK::QuendaAxisDataCallback},
    {"QuendaHealthDataCallback", &HandleSDK::QuendaHealthDataCallback},
    {"QuendaStartGameCallback", &HandleSDK::QuendaStartGameCallback},
    {"QuendaRestartGameCallback", &HandleSDK::QuendaRestartGameCallback},
    {"QuendaPausedGameCallback", &HandleSDK::QuendaPausedGameCallback},
    {"QuendaEndGameCallback", &HandleSDK::QuendaEndGameCallback},
    {"QuendaBatteryDataCallback", &HandleSDK::QuendaBatteryDataCallback},
    {"QuendaSupportGameCallback", &HandleSDK::QuendaSupportGameCallback},
    {"QuendaHasOnSportCallback", &HandleSDK::QuendaHasOnSportCallback},
    {"QuendaDeviceHasOnSportCallback", &HandleSDK::QuendaHasOnSportCallback},
    {"QuendaServiceCallback", &HandleSDK::QuendaServiceCallback},
    {"QuendaDeviceInfoCallback", &HandleSDK::QuendaDeviceInfoCallback},
    {"QuendaApplicationCallStateCallback", &HandleSDK::QuendaApplicationCallStateCallback},
    {"AlarmCallback", &HandleSDK::AlarmCallback},
    {"GetDeviceInfoCallback", &HandleSDK::GetDeviceInfoCallback},
    {"QuendaApplicationDidEnterBackgroundCallback", &HandleSDK::QuendaApplicationDidEnterBackgroundCallback},
    {"QuendaApplicationDidBecomeActiveCallback", &HandleSDK::QuendaApplicationDidBecomeActiveCallback},
    {"OnBackPressed", &HandleSDK::OnBackPressed},
};

void LogIf(const char* prefix, const std::string& text) {
  if (AppConfig::IsLog) Debug::Log(prefix + text);
}

// Slots and shared actions may be empty at any time, and calling an empty std::function throws
// std::bad_function_call, so actions are run through these two helpers.
void Run(const HandleSDK::Action& action) {
  if (action) action();
}

void Run(const HandleSDK::TextAction& action, const std::string& text) {
  if (action) action(text);
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The cast to unsigned char is required: std::tolower is undefined for negative values other than
// EOF, which bytes above 127 become where char is signed.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The device-mode answers: "1" when the text names curDeviceMode and holds a 0 anywhere.
std::string DeviceModeWord(const std::string& text) { return Contains(text, "curDeviceMode") && Contains(text, "0") ? "1" : "0"; }

}  // namespace

// ---- lifecycle ----------------------------------------------------------------------------

void HandleSDK::Awake() {
  _instance = this;
  // The queue is static and may still hold samples from an earlier bridge, so it is emptied before
  // the new writer is given it.
  AxisDataQueue.Clear();
  engine::plugin::PluginDelivery::EnsureInstalled();
  // A converter already on the scene object is reused, and one is added only when there is none.
  // Init receives mHotFixMgr as it is now, so the scene has to set that field before Awake runs.
  _format = GetGameObject().GetComponent<DeviceDataFormat>();
  if (!_format) _format = GetGameObject().AddComponent<DeviceDataFormat>();
  _format->Init(mHotFixMgr);
  _writer = std::make_unique<AxisDataWriter>(engine::Application::PersistentDataPath(), AxisDataQueue);
  _writer->Start();
  // Also static, so values from an earlier bridge are dropped. Until GetDeviceInfoCallback fills
  // the record again the manufacturer is empty, and AlarmCallback ignores alarms.
  mAndroidDeviceInfo = {};
}

void HandleSDK::Start() {
  if (!Plugin::Available()) {
    Debug::LogWarning("no platform plugin in this run: the band, the login service and the app services are unavailable");
    return;
  }
  // The band class is not created here. Band operations that reach the plugin need a separate
  // InitQuendaSDK call first.
  InitHostToAndroidClass();
  InitLoginURLSDK();
}

void HandleSDK::OnDestroy() {
  // The writer is stopped before it is destroyed, and both happen before the band service is
  // unregistered.
  if (_writer) _writer->Stop();
  _writer.reset();
  DestroyAPP();
  // A newer bridge may already have put itself into _instance in its own Awake; the check keeps
  // this one from erasing it.
  if (_instance == this) _instance = nullptr;
}

// ---- start-up and app services ------------------------------------------------------------

void HandleSDK::OnMainThread(const char* operation) const {
  // The cheap test comes first so that the operation's name is put together only on the wrong
  // thread. This runs for every plugin message, including the motion stream.
  if (!_mainThread.OnMainThread()) _mainThread.Require((std::string("HandleSDK.") + operation).c_str());
}

PluginClass& HandleSDK::HostClass(const char* operation) {
  if (!_hostClass) throw std::logic_error(std::string("HandleSDK.") + operation + ": the plugin's host class is not created yet");
  return *_hostClass;
}

// Operations fetch the handle through here at the moment of the call instead of keeping it,
// because InitQuendaSDK replaces the object each time it runs.
PluginClass& HandleSDK::WearClass(const char* operation) {
  if (!_wearClass) {
    throw std::logic_error(std::string("HandleSDK.") + operation + ": the band class is not created yet (InitQuendaSDK has not run)");
  }
  return *_wearClass;
}

void HandleSDK::InitHostToAndroidClass() {
  OnMainThread("InitHostToAndroidClass");
  if (_hostClass) return;
  // The handle is kept in a local until Init has returned. If Init throws, _hostClass stays empty,
  // HasHostClass stays false and a later call tries again; once it is set, further calls return
  // early.
  auto host = Plugin::FindClass(kHostClass);
  host->Call("Init", kReceiverName);
  _hostClass = std::move(host);
}

void HandleSDK::InitLoginURLSDK() {
  OnMainThread("InitLoginURLSDK");
  _loginClass = Plugin::FindClass(kLoginClass);
  const Secret& credential = DeploymentSettings::Current().loginCredential;
  _loginClass->Call("init", kReceiverName, credential.Reveal(), kLoginAppTag);
}

// The argument is not used. The band class is initialised at once, but the listener and the
// service are registered only after kBandListenDelaySeconds (1 second). The delayed step asks
// WearClass again, so it uses whichever handle is current when it fires.
void HandleSDK::InitQuendaSDK(const std::string&) {
  OnMainThread("InitQuendaSDK");
  _wearClass = Plugin::FindClass(kWearClass);
  _wearClass->Call("init", kReceiverName, kWearServiceId, false);
  StartCoroutine(CoroutineHelper::DelayFunc(kBandListenDelaySeconds, [this] {
    PluginClass& wear = WearClass("InitQuendaSDK");
    wear.Call("addQeWearableListener");
    wear.Call("registerQuendaService");
  }));
}

void HandleSDK::InitCrashReport() {
  OnMainThread("InitCrashReport");
  HostClass("InitCrashReport").Call("InitCrashReport");
}

void HandleSDK::GetDeviceInfo() {
  OnMainThread("GetDeviceInfo");
  HostClass("GetDeviceInfo").Call("GetDeviceInfo");
}

// The plugin's answer comes back through RequestPermissionReturn, which only logs it; no action
// tells the caller whether the permission was granted.
void HandleSDK::RequestPermission(const std::string& permission, int32_t requestcode) {
  OnMainThread("RequestPermission");
  HostClass("RequestPermission").Call("RequestPermission", permission, requestcode);
}

void HandleSDK::GetTelePhonePermission() {
  OnMainThread("GetTelePhonePermission");
  RequestPermission("android.permission.READ_PHONE_STATE", 101);
}

void HandleSDK::OpenURL(const std::string& title, const std::string& url) {
  OnMainThread("OpenURL");
  LogIf("打开url：", url);
  // The login class is normally made in Start; creating it here on demand lets a page open even if
  // that step did not run.
  if (!_loginClass) InitLoginURLSDK();
  _loginClass->Call("accessBrowser", title, url, false);
}

void HandleSDK::AppFinish() {
  OnMainThread("AppFinish");
  HostClass("AppFinish").Call("Finish");
}

void HandleSDK::QuitTo() {
  OnMainThread("QuitTo");
  // Leaving for the health app needs the band class; leaving the app does not.
  if (_wearClass) {
    _wearClass->Call("startLocalApp", kHealthAppPackage);
  } else {
    Debug::LogWarning("HandleSDK.QuitTo: the band class is not created, so the health app is not opened; the app finishes");
  }
  AppFinish();
}

// Unregisters the service but keeps the band class handle, so HasWearClass still answers true
// afterwards. Does nothing if InitQuendaSDK never ran, which lets OnDestroy call it
// unconditionally.
void HandleSDK::DestroyAPP() {
  OnMainThread("DestroyAPP");
  if (_wearClass) _wearClass->Call("unregisterQuendaService");
}

// Stores whatever is given, so an empty action clears the slot.
void HandleSDK::RegisterAndroidSettingsAC(TextAction ac) {
  OnMainThread("RegisterAndroidSettingsAC");
  _settingsAC = std::move(ac);
}

// Portrait and upside-down are switched off in both cases, so opening allows only the two
// landscape directions. Closing clears all four autorotation flags and leaves the orientation
// setting itself untouched.
void HandleSDK::_SetScreenOrientation(bool isOpen) {
  OnMainThread("_SetScreenOrientation");
  using engine::Screen;
  if (isOpen) {
    Screen::SetOrientation(engine::ScreenOrientation::AutoRotation);
    Screen::SetAutorotateToLandscapeLeft(true);
    Screen::SetAutorotateToLandscapeRight(true);
  } else {
    Screen::SetAutorotateToLandscapeLeft(false);
    Screen::SetAutorotateToLandscapeRight(false);
  }
  Screen::SetAutorotateToPortrait(false);
  Screen::SetAutorotateToPortraitUpsideDown(false);
}

void HandleSDK::ToggleWriteAxisDataFile(bool isOpen) {
  OnMainThread("ToggleWriteAxisDataFile");
  // There is a writer only between Awake and OnDestroy; outside that span the request is dropped.
  if (_writer) _writer->Toggle(isOpen);
}

// ---- band operations ----------------------------------------------------------------------

void HandleSDK::FirstWins(TextAction& slot, TextAction given) {
  if (given && !slot) slot = std::move(given);
}

// An empty callback leaves the stored one in place, so a caller can repeat a request without
// passing its action again, but cannot clear the slot this way.
void HandleSDK::Replace(TextAction& slot, TextAction given) {
  if (given) slot = std::move(given);
}

void HandleSDK::GetQuendaAccountInfo(bool isExecute, TextAction callback) {
  OnMainThread("GetQuendaAccountInfo");
  Replace(_accountInfoAC, std::move(callback));
  if (isExecute) WearClass("GetQuendaAccountInfo").Call("GetQuendaAccountInfo");
}

void HandleSDK::GetQuendaDeviceState(bool isExecute, TextAction callback, TextAction callback2) {
  OnMainThread("GetQuendaDeviceState");
  // One guard covers both slots: once _deviceStateAC is set, later calls change neither. The first
  // slot is run by QuendaDeviceStateCallback with the text unchanged, the second by
  // QuendaDeviceConnectStateCallback with a single word.
  if (!_deviceStateAC) {
    if (callback) _deviceStateAC = std::move(callback);
    if (callback2) _deviceState2AC = std::move(callback2);
  }
  if (isExecute) WearClass("GetQuendaDeviceState").Call("GetQuendaDeviceState");
}

// Unlike the Replace slots, this one takes an empty callback too, which stops the health reports
// from reaching the game.
void HandleSDK::SetQuendaHealthDataCallback(TextAction callback) {
  OnMainThread("SetQuendaHealthDataCallback");
  _healthDataAC = std::move(callback);
}

void HandleSDK::QuendaShake(bool isExecute, TextAction) {
  OnMainThread("QuendaShake");
  if (isExecute) WearClass("QuendaShake").Call("QuendaShake");
}

void HandleSDK::SetQuendaDeviceVibrate(bool isExecute, int32_t vibrateId, bool, TextAction callback) {
  OnMainThread("SetQuendaDeviceVibrate");
  Replace(_vibrateAC, std::move(callback));
  // The plugin uses one method name for both operations: QuendaShake calls it without an argument,
  // this one with the vibration id.
  if (isExecute) WearClass("SetQuendaDeviceVibrate").Call("QuendaShake", vibrateId);
}

void HandleSDK::QuendaStartGame(bool isExecute, int64_t courseId, TextAction callback) {
  OnMainThread("QuendaStartGame");
  FirstWins(_startAC, std::move(callback));
  if (!isExecute) return;
  PluginClass& wear = WearClass("QuendaStartGame");
  // The listener is added again before each start, ahead of the start call itself.
  wear.Call("addQeWearableListener");
  wear.Call("QuendaStartGame", courseId);
}

void HandleSDK::QuendaPauseGame(bool isExecute, TextAction callback) {
  OnMainThread("QuendaPauseGame");
  FirstWins(_pauseAC, std::move(callback));
  if (isExecute) WearClass("QuendaPauseGame").Call("QuendaPauseGame");
}

// The stored action is run by QuendaRestartGameCallback; the table has no callback named after
// resuming. QuendaRestartGame takes no action of its own, so any such message ends in this slot.
void HandleSDK::QuendaResumeGame(bool isExecute, TextAction callback) {
  OnMainThread("QuendaResumeGame");
  FirstWins(_resumeAC, std::move(callback));
  if (isExecute) WearClass("QuendaResumeGame").Call("QuendaResumeGame");
}

void HandleSDK::QuendaRestartGame(bool isExecute) {
  OnMainThread("QuendaRestartGame");
  if (isExecute) WearClass("QuendaRestartGame").Call("QuendaRestartGame");
}

// The parameters here are in a different order from the plugin's call, and several neighbours
// share the type int32_t, so a swapped pair would compile without complaint. With isExecute false
// only the callback is stored and the scores are ignored.
void HandleSDK::QuendaEndGame(bool isExecute, TextAction callback, int32_t maxCombNum, int32_t totalBoxingNum, int32_t perfectNum,
                              int32_t goodNum, int32_t missNum, float maxBoxingPower, float hitRate, int64_t courseId) {
  OnMainThread("QuendaEndGame");
  FirstWins(_endAC, std::move(callback));
  if (!isExecute) return;
  // The plugin's order: power first, course id last.
  WearClass("QuendaEndGame").Call("QuendaEndGame", maxBoxingPower, maxCombNum, hitRate, totalBoxingNum, perfectNum, goodNum, missNum, courseId);
}

// The level is not returned here: it arrives later as text in QuendaBatteryDataCallback, which
// runs the stored action. The other queries with a callback work the same way.
void HandleSDK::GetQuendaBattery(bool isExecute, TextAction callback) {
  OnMainThread("GetQuendaBattery");
  FirstWins(_batteryAC, std::move(callback));
  if (isExecute) WearClass("GetQuendaBattery").Call("GetQuendaBattery");
}

void HandleSDK::GetQuendaSupportGame(bool isExecute, TextAction callback) {
  OnMainThread("GetQuendaSupportGame");
  FirstWins(_supportAC, std::move(callback));
  if (isExecute) WearClass("GetQuendaSupportGame").Call("GetQuendaSupportGame");
}

void HandleSDK::GetQuendaHasOnSport(bool isExecute, TextAction callback) {
  OnMainThread("GetQuendaHasOnSport");
  FirstWins(_onSportAC, std::move(callback));
  if (isExecute) WearClass("GetQuendaHasOnSport").Call("GetQuendaDeviceHasOnSport");
}

void HandleSDK::GetQuendaDeviceModel(bool isExecute, TextAction callback) {
  OnMainThread("GetQuendaDeviceModel");
  Replace(_deviceModelAC, std::move(callback));
  if (isExecute) WearClass("GetQuendaDeviceModel").Call("GetCurDeviceMode");
}

// The mode is not a parameter: each executed call passes 0. The answer comes through
// SwitchCurDeviceModeCallback, which reduces it to "1" or "0".
void HandleSDK::QuendaDeviceModelChange(bool isExecute, TextAction callback) {
  OnMainThread("QuendaDeviceModelChange");
  Replace(_deviceModelChangeAC, std::move(callback));
  if (isExecute) WearClass("QuendaDeviceModelChange").Call("SwitchCurDeviceMode", 0);
}

void HandleSDK::GetQuendaDeviceInfo(bool isExecute, TextAction callback) {
  OnMainThread("GetQuendaDeviceInfo");
  Replace(_deviceInfoAC, std::move(callback));
  if (isExecute) WearClass("GetQuendaDeviceInfo").Call("GetQuendaDeviceInfo");
}

void HandleSDK::AbnormalFinish(bool isExecute) {
  OnMainThread("AbnormalFinish");
  if (isExecute) WearClass("AbnormalFinish").Call("AbnormalFinish");
}

// The same plugin call is also made by InitQuendaSDK after its delay, by QuendaStartGame, and by
// QuendaServiceCallback when the service connects.
void HandleSDK::AddQeWearableListener() {
  OnMainThread("AddQeWearableListener");
  WearClass("AddQeWearableListener").Call("addQeWearableListener");
}

// ---- callbacks ----------------------------------------------------------------------------

void HandleSDK::OnPluginMessage(const std::string& method, const Text& text) {
  OnMainThread("OnPluginMessage");
  // The band's motion comes as a stream of one callback: the entry found last is tried first.
  const size_t count = std::size(kCallbacks);
  // The search starts at the last hit and wraps round, so every row is tried once. With 25 rows
  // and _lastCallback at 7 (QuendaAxisDataCallback), the order is 7 to 24, then 0 to 6; a run of
  // motion messages matches on the first comparison.
  for (size_t n = 0; n < count; ++n) {
    const size_t i = (_lastCallback + n) % count;
    if (method == kCallbacks[i].name) {
      _lastCallback = i;
      (this->*kCallbacks[i].callback)(text);
      return;
    }
  }
  Debug::LogWarning("HandleSDK: the plugin sent the unknown callback \"" + method + "\"; it is ignored");
}

void HandleSDK::PassOn(const char* logPrefix, const TextAction& slot, const Text& text) {
  if (!text) return;
  if (logPrefix) LogIf(logPrefix, *text);
  Run(slot, *text);
}

void HandleSDK::RequestPermissionReturn(const Text& text) {
  if (text) LogIf("RequestPermissionReturn:", *text);
}

void HandleSDK::AndroidSettingsOpen(const Text& text) {
  if (!text) return;
  // The flag is updated before the action runs, so the action already sees the new Bluetooth
  // state. Other texts leave the flag alone but are still passed on.
  if (*text == "0-1") AppConfig::BluetoothIsOpen = true;
  if (*text == "0-0") AppConfig::BluetoothIsOpen = false;
  Run(_settingsAC, *text);
}

void HandleSDK::CurDeviceModeCallback(const Text& text) {
  if (!text) return;
  LogIf("是否是手环模式回调：", *text);
  // The action gets "1" or "0", never the raw text: {"curDeviceMode":0} gives "1",
  // {"curDeviceMode":1} gives "0", and a text without that key also gives "0".
  Run(_deviceModelAC, DeviceModeWord(*text));
}

void HandleSDK::SwitchCurDeviceModeCallback(const Text& text) {
  if (!text) return;
  LogIf("切换手环模式回调：", *text);
  Run(_deviceModelChangeAC, DeviceModeWord(*text));
}

void HandleSDK::QuendaAccountInfoCallback(const Text& text) { PassOn("Quenda账号回调：", _accountInfoAC, text); }

void HandleSDK::QuendaDeviceStateCallback(const Text& text) { PassOn("Quenda设备状态被动回调：", _deviceStateAC, text); }

void HandleSDK::QuendaDeviceConnectStateCallback(const Text& text) {
  if (!text) return;
  LogIf("Quenda设备状态主动回调：", *text);
  std::string word;
  // The first candidate found in the text wins, in this order, wherever it stands. A text with
  // none of them still runs the action, with an empty word, so the receiver has to accept that
  // value.
  for (const char* candidate : {"start", "failure", "success", "disconnect"}) {
    if (Contains(*text, candidate)) {
      word = candidate;
      break;
    }
  }
  Run(_deviceState2AC, word);
}

void HandleSDK::QuendaAxisDataCallback(const Text& text) {
  // Motion bypasses the action slots and is not logged here. A message that comes before Awake has
  // set the converter is dropped.
  if (text && _format) _format->ToAxisData2(*text, Tavrel::json::ReadsInPlace(*text));
}

void HandleSDK::QuendaHealthDataCallback(const Text& text) {
  if (!text) return;
  std::string error;
  const auto health = Tavrel::HealthData::FromJson(*text, &error);
  if (!health) {
    Debug::LogWarning("HandleSDK.QuendaHealthDataCallback: " + error);
    return;
  }
  // The receiver gets one string in the fixed order kcal,heart,dur; changing the order or the
  // separator changes what the game layer has to parse.
  Run(_healthDataAC, std::to_string(health->kcal) + "," + std::to_string(health->heart) + "," + std::to_string(health->dur));
}

void HandleSDK::QuendaStartGameCallback(const Text& text) { PassOn("开始运动回调：", _startAC, text); }

void HandleSDK::QuendaRestartGameCallback(const Text& text) { PassOn("继续运动回调：", _resumeAC, text); }

void HandleSDK::QuendaPausedGameCallback(const Text& text) { PassOn("暂停运动回调：", _pauseAC, text); }

void HandleSDK::QuendaEndGameCallback(const Text& text) { PassOn("结束运动回调：", _endAC, text); }

void HandleSDK::QuendaBatteryDataCallback(const Text& text) { PassOn("设备电量回调：", _batteryAC, text); }

void HandleSDK::QuendaSupportGameCallback(const Text& text) { PassOn("是否支持体感课程回调：", _supportAC, text); }

void HandleSDK::QuendaHasOnSportCallback(const Text& text) { PassOn(nullptr, _onSportAC, text); }

void HandleSDK::QuendaServiceCallback(const Text& text) {
  if (!text) return;
  LogIf("运动健康APP进程状态回调：", *text);
  // Only the exact text "connected" counts as connected; any other non-null text quits the
  // application. The flag is set first, so code that runs during the quit reads the new state.
  QuendaHealthAPPIsExist = *text == "connected";
  if (QuendaHealthAPPIsExist) {
    // The service may report before InitQuendaSDK has made the band class. In that case nothing is
    // added here, and the delayed step of InitQuendaSDK adds the listener.
    if (_wearClass) _wearClass->Call("addQeWearableListener");
  } else {
    // Without the health app's service the band cannot work: the app ends.
    engine::Application::Quit();
  }
}

void HandleSDK::QuendaDeviceInfoCallback(const Text& text) {
  if (!text) return;
  LogIf("Quenda设备信息回调：", *text);
  std::string error;
  const auto info = Tavrel::QuendaDeviceInfo::FromJson(*text, &error);
  if (!info) {
    Debug::LogWarning("HandleSDK.QuendaDeviceInfoCallback: " + error);
    return;
  }
  // Sent as name,model,did in one string, in that order.
  Run(_deviceInfoAC, info->name + "," + info->model + "," + info->did);
}

void HandleSDK::QuendaApplicationCallStateCallback(const Text& text) {
  if (!text) return;
  // Only "1" and "0" have an effect; other texts are ignored without a warning.
  if (*text == "1") {
    LogIf("来电或接听电话", "");
    Run(TelePhone);
  } else if (*text == "0") {
    LogIf("挂电话或结束电话", "");
    Run(OffTellePhone);
  }
}

void HandleSDK::AlarmCallback(const Text& text) {
  if (!text) return;
  const std::string& maker = mAndroidDeviceInfo.MANUFACTURER;
  // The manufacturer was lowercased by GetDeviceInfoCallback, which is why these lowercase,
  // case-sensitive searches match. On other makers, or before the device info has arrived, the
  // alarm is ignored.
  if (!Contains(maker, "quenda") && !Contains(maker, "samsung")) return;
  if (*text == "1") {
    LogIf("闹钟响起", "");
    // An alarm runs the same actions as a phone call, so the receiver cannot tell the two apart.
    Run(TelePhone);
  } else if (*text == "0") {
    LogIf("闹钟停止或取消", "");
    Run(OffTellePhone);
  }
}

void HandleSDK::GetDeviceInfoCallback(const Text& text) {
  if (!text) return;
  // The order of the pointers is the order of the parts in the text.
  std::string* const fields[] = {&mAndroidDeviceInfo.MANUFACTURER, &mAndroidDeviceInfo.BRAND, &mAndroidDeviceInfo.BOARD,
                                 &mAndroidDeviceInfo.DEVICE, &mAndroidDeviceInfo.MODEL};
  size_t stored = 0;
  // Each pass stores the part up to the next semicolon. "A;B;C" stores "a", "b" and "c", leaves
  // device and model as they were and warns with a count of 3. An empty part, as in "A;;C;D;E",
  // overwrites its field with an empty string and counts as stored. The loop ends after five
  // parts, so anything after a fifth semicolon is ignored.
  for (size_t start = 0; stored < std::size(fields);) {
    const size_t end = text->find(';', start);
    *fields[stored++] = Lower(text->substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (stored < std::size(fields)) {
    Debug::LogWarning("HandleSDK.GetDeviceInfoCallback: the device info \"" + *text + "\" has " + std::to_string(stored) +
                      " of its 5 parts (manufacturer;brand;board;device;model); the others keep their values");
    return;
  }
  LogIf("DeviceInfo:", *text);
}

// The text is not looked at, so this runs even for a null one, unlike the callbacks that need a
// value. The return to the foreground and the back button work the same way.
void HandleSDK::QuendaApplicationDidEnterBackgroundCallback(const Text&) {
  LogIf("进入后台", "");
  Run(EnterBackgroundCallbackAC);
}

void HandleSDK::QuendaApplicationDidBecomeActiveCallback(const Text&) {
  LogIf("返回前台", "");
  Run(BecomeActiveCallbackAC);
}

void HandleSDK::OnBackPressed(const Text&) { Run(OnBackAction); }

}  // namespace Common
