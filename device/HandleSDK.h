// The bridge to the platform plugin: the one component (on the scene object "HandleSDK")
// through which the host and the game layer call the plugin's Java classes, and which takes
// the plugin's callbacks (PluginReceiver) and turns each into a log line and an action.
//
// Calls: the host class (app services), the login class (login and in-app browser) and the
// band class (band service and health app); each handle is empty until its initialisation
// creates it. A band operation stores its callback by its slot's policy ("first wins": only
// into an empty slot; "replace": whenever one is given) and calls the plugin only when
// isExecute is true; issued before InitQuendaSDK made the band class, it throws a clear
// std::logic_error after storing the callback, and nothing reaches the plugin. A failing plugin
// call (engine::plugin::PluginError) reaches the caller; the bridge never retries.
// Callbacks: by name, as the plugin sends them; an unknown name or a text the callback cannot
// read costs one warning and runs nothing. Log lines only while AppConfig::IsLog is on.
// Lifecycle: created: Instance, the motion converter, the axis-data writer worker, empty device
// info. First frame: the host class, then the login class. Destroyed: the writer stops, then
// the band service is unregistered. Without a plugin in the run (no backend) the first frame
// warns once and every plugin operation fails with that reason.
// Thread rules: main thread only (the thread that made the bridge). Every operation, and
// OnPluginMessage, called from another thread throws engine::WrongThreadError naming it before
// it touches anything (no slot stored, no plugin call); the host API raises that in the game
// layer as System.InvalidOperationException. The plugin's messages reach OnPluginMessage
// between frames, on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "device/AxisDataQueue.h"
#include "device/AxisDataWriter.h"
#include "device/DeviceDataFormat.h"
#include "device/DeviceRecords.h"
#include "engine/Component.h"
#include "engine/MainThread.h"
#include "engine/Math.h"
#include "engine/plugin/PluginChannel.h"
#include "engine/plugin/PluginMessages.h"

namespace Common {

class HandleSDK : public engine::Behaviour, public engine::plugin::PluginReceiver {
 public:
  using Action = std::function<void()>;
  using TextAction = std::function<void(const std::string&)>;
  using Text = std::optional<std::string>;

  static constexpr const char* kReceiverName = "HandleSDK";
  static constexpr const char* kHostClass = "com.holm3d.player.HolmToAndroid";
  static constexpr const char* kLoginClass = "com.morvick.login.HolmLoginAndroid";
  static constexpr const char* kWearClass = "com.morvick.wear.HolmWearAndroid";
  static constexpr int32_t kWearServiceId = 810;
  static constexpr const char* kLoginAppTag = "boxing";
  static constexpr const char* kHealthAppPackage = "com.qe.health";
  static constexpr float kBandListenDelaySeconds = 1.0f;

  // ---- shared with the host controller and the game layer --------------------------------
  static HandleSDK* Instance() { return _instance; }
  static inline std::function<void(int64_t, engine::Vector3, engine::Vector3)> DeviceUpdateAC;  // never run by the bridge
  static inline bool QuendaHealthAPPIsExist = false;
  static inline Common::AxisDataQueue AxisDataQueue;
  static inline Action EnterBackgroundCallbackAC;
  static inline Action BecomeActiveCallbackAC;
  static inline Action TelePhone;
  static inline Action OffTellePhone;
  static inline Action EnterAgainBoxingCallbackAC;  // no callback of the plugin runs it
  static inline Tavrel::AndroidDeviceInfo mAndroidDeviceInfo;
  static inline Action OnBackAction;

  // The host controller, set by the scene; handed to the motion converter when created.
  AxisDataTarget* mHotFixMgr = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // ---- start-up and app services ---------------------------------------------------------
  void InitHostToAndroidClass();
  void InitLoginURLSDK();
  void InitQuendaSDK(const std::string& obj);
  void InitCrashReport();
  void GetDeviceInfo();
  void RequestPermission(const std::string& permission, int32_t requestcode);
  void GetTelePhonePermission();
  void OpenURL(const std::string& title, const std::string& url);
  void AppFinish();
  void QuitTo();
  void DestroyAPP();
  void RegisterAndroidSettingsAC(TextAction ac);
  void RegisterBluetoothState(TextAction callback) { OnMainThread("RegisterBluetoothState"); }
  void Prepare() { OnMainThread("Prepare"); }
  void _SetScreenOrientation(bool isOpen);
  void ToggleWriteAxisDataFile(bool isOpen);

  // ---- band operations -------------------------------------------------------------------
  void GetQuendaAccountInfo(bool isExecute, TextAction callback);
  void GetQuendaDeviceState(bool isExecute, TextAction callback, TextAction callback2);
  void SetQuendaHealthDataCallback(TextAction callback);
  void QuendaShake(bool isExecute, TextAction callback);
  void SetQuendaDeviceVibrate(bool isExecute, int32_t vibrateId, bool isStrengthen, TextAction callback);
  void QuendaStartGame(bool isExecute, int64_t courseId, TextAction callback);
  void QuendaPauseGame(bool isExecute, TextAction callback);
  void QuendaResumeGame(bool isExecute, TextAction callback);
  void QuendaRestartGame(bool isExecute);
  void QuendaEndGame(bool isExecute, TextAction callback, int32_t maxCombNum, int32_t totalBoxingNum, int32_t perfectNum, int32_t goodNum,
                     int32_t missNum, float maxBoxingPower, float hitRate, int64_t courseId);
  void GetQuendaBattery(bool isExecute, TextAction callback);
  void GetQuendaSupportGame(bool isExecute, TextAction callback);
  void GetQuendaHasOnSport(bool isExecute, TextAction callback);
  void GetQuendaDeviceModel(bool isExecute, TextAction callback);
  void QuendaDeviceModelChange(bool isExecute, TextAction callback);
  void GetQuendaDeviceInfo(bool isExecute, TextAction callback);
  void AbnormalFinish(bool isExecute);
  void AddQeWearableListener();

  // ---- callbacks of the plugin -----------------------------------------------------------
  void OnPluginMessage(const std::string& method, const Text& text) override;

  void RequestPermissionReturn(const Text& text);
  void AndroidSettingsOpen(const Text& text);
  void CurDeviceModeCallback(const Text& text);
  void SwitchCurDeviceModeCallback(const Text& text);
  void QuendaAccountInfoCallback(const Text& text);
  void QuendaDeviceStateCallback(const Text& text);
  void QuendaDeviceConnectStateCallback(const Text& text);
  void QuendaAxisDataCallback(const Text& text);
  void QuendaHealthDataCallback(const Text& text);
  void QuendaStartGameCallback(const Text& text);
  void QuendaRestartGameCallback(const Text& text);
  void QuendaPausedGameCallback(const Text& text);
  void QuendaEndGameCallback(const Text& text);
  void QuendaBatteryDataCallback(const Text& text);
  void QuendaSupportGameCallback(const Text& text);
  void QuendaHasOnSportCallback(const Text& text);
  void QuendaServiceCallback(const Text& text);
  void QuendaDeviceInfoCallback(const Text& text);
  void QuendaApplicationCallStateCallback(const Text& text);
  void AlarmCallback(const Text& text);
  void GetDeviceInfoCallback(const Text& text);
  void QuendaApplicationDidEnterBackgroundCallback(const Text& text);
  void QuendaApplicationDidBecomeActiveCallback(const Text& text);
  void OnBackPressed(const Text& text);

  // ---- state, for the host and tests ------------------------------------------------------
  bool HasHostClass() const { return _hostClass != nullptr; }
  bool HasLoginClass() const { return _loginClass != nullptr; }
  bool HasWearClass() const { return _wearClass != nullptr; }
  DeviceDataFormat* Format() const { return _format; }
  AxisDataWriter* Writer() const { return _writer.get(); }
  bool IsWriteAxisData() const { return _writer && _writer->Recording(); }

 private:
  engine::plugin::PluginClass& HostClass(const char* operation);
  engine::plugin::PluginClass& WearClass(const char* operation);
  static void FirstWins(TextAction& slot, TextAction given);
  // The callbacks that hand their text on unchanged: the log line (none for a null prefix),
  // then the slot's action; a null text does nothing.
  static void PassOn(const char* logPrefix, const TextAction& slot, const Text& text);
  static void Replace(TextAction& slot, TextAction given);
  // Throws engine::WrongThreadError off the main thread, naming "HandleSDK.<operation>".
  void OnMainThread(const char* operation) const;

  static inline HandleSDK* _instance = nullptr;

  engine::MainThreadCheck _mainThread;

  std::unique_ptr<engine::plugin::PluginClass> _hostClass;
  std::unique_ptr<engine::plugin::PluginClass> _loginClass;
  std::unique_ptr<engine::plugin::PluginClass> _wearClass;
  DeviceDataFormat* _format = nullptr;
  std::unique_ptr<AxisDataWriter> _writer;
  size_t _lastCallback = 0;  // the callback table's entry of the last plugin message

  TextAction _accountInfoAC, _deviceStateAC, _deviceState2AC, _healthDataAC, _startAC, _pauseAC, _resumeAC, _endAC, _batteryAC,
      _supportAC, _onSportAC, _deviceModelAC, _deviceModelChangeAC, _deviceInfoAC, _vibrateAC, _settingsAC;
};

}  // namespace Common
