// The bridge's contract as data, shared by the tests against the recording fake and against
// the real JVM: each operation with the plugin calls it must make, and each callback with the
// log line and the action it must produce. Header only; included by tests.
#pragma once

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "device/HandleSDK.h"
#include "engine/GameObject.h"
#include "settings/AppConfig.h"
#include "settings/DeploymentSettings.h"

namespace tavrel::devicetest {

using Common::HandleSDK;

// Each prefix ends in a dot so that a row can append the method and its arguments. A test that
// needs the class name alone cuts off that last character.
inline const std::string kWear = "com.morvick.wear.HolmWearAndroid.";
inline const std::string kHost = "com.holm3d.player.HolmToAndroid.";
inline const std::string kLogin = "com.morvick.login.HolmLoginAndroid.";

// A bridge in a scene of its own whose every action records what it receives ("start=text").
class BridgeScene {
 public:
  // The settings must be current before the first frame, when the bridge hands the credential to
  // the login class. The host actions are static members of HandleSDK and capture this scene, so
  // two scenes must not live at the same time: the second would take over the actions of the
  // first.
  BridgeScene() {
    Common::DeploymentSettings settings;
    settings.loginCredential = Common::Secret(std::string(312, 'Q'));
    Common::DeploymentSettings::SetCurrent(settings);
    // The configuration is static and outlives a scene, so it is reset before logging is switched
    // on; without logging the callbacks write none of the lines the tables expect.
    Common::AppConfig::Reset();
    Common::AppConfig::IsLog = true;
    HandleSDK::EnterBackgroundCallbackAC = [this] { Got("background"); };
    HandleSDK::BecomeActiveCallbackAC = [this] { Got("active"); };
    HandleSDK::TelePhone = [this] { Got("telephone"); };
    HandleSDK::OffTellePhone = [this] { Got("offtelephone"); };
    HandleSDK::OnBackAction = [this] { Got("back"); };
    // The object must carry this name, because plugin messages are addressed to their receiver by
    // name.
    sdk = engine::GameObject::Create(HandleSDK::kReceiverName)->AddComponent<HandleSDK>();
  }
  // The static actions hold a pointer to this scene. Left in place, they would write into a
  // destroyed object when a later callback runs them.
  ~BridgeScene() {
    HandleSDK::EnterBackgroundCallbackAC = nullptr;
    HandleSDK::BecomeActiveCallbackAC = nullptr;
    HandleSDK::TelePhone = nullptr;
    HandleSDK::OffTellePhone = nullptr;
    HandleSDK::OnBackAction = nullptr;
  }

  // An action for `slot` that records each text it receives.
  HandleSDK::TextAction Slot(const std::string& slot) {
    // The slot name is captured by copy, since callers pass temporaries and the action runs frames
    // later. The scene itself must outlive the action.
    return [this, slot](const std::string& text) { Got(slot + "=" + text); };
  }
  // Every slot of the bridge filled with a recording action.
  void FillSlots() {
    // The leading false stores the callback without calling the plugin, so this works before the
    // band class exists and leaves the call log untouched. Call it before a test stores callbacks
    // of its own: the start and device state slots keep the first callback they get.
    sdk->GetQuendaAccountInfo(false, Slot("account"));
    // The first action gets the texts of QuendaDeviceStateCallback, the second the word found by
    // QuendaDeviceConnectStateCallback.
    sdk->GetQuendaDeviceState(false, Slot("state"), Slot("state2"));
    sdk->SetQuendaHealthDataCallback(Slot("health"));
    sdk->QuendaStartGame(false, 0, Slot("start"));
    sdk->QuendaPauseGame(false, Slot("pause"));
    // This slot is answered by QuendaRestartGameCallback; no row of the table has a callback named
    // after resuming.
    sdk->QuendaResumeGame(false, Slot("resume"));
    sdk->QuendaEndGame(false, Slot("end"), 0, 0, 0, 0, 0, 0, 0, 0);
    sdk->GetQuendaBattery(false, Slot("battery"));
    sdk->GetQuendaSupportGame(false, Slot("support"));
    sdk->GetQuendaHasOnSport(false, Slot("onsport"));
    sdk->GetQuendaDeviceModel(false, Slot("model"));
    sdk->QuendaDeviceModelChange(false, Slot("modelchange"));
    sdk->GetQuendaDeviceInfo(false, Slot("deviceinfo"));
    sdk->RegisterAndroidSettingsAC(Slot("settings"));
  }
  // The list is left empty, so each check sees just the actions since the one before.
  std::vector<std::string> TakeActions() { return std::exchange(actions, {}); }

  test::EngineHarness harness;
  test::LogRecorder log;
  // Not owned. It dangles once a test destroys the game object, so it must not be used after that.
  HandleSDK* sdk = nullptr;
  std::vector<std::string> actions;

 private:
  void Got(std::string what) { actions.push_back(std::move(what)); }
};

// One motion reading: its stamp and six values, read from "STAMP,AX,AY,AZ,GX,GY,GZ" (any one
// separator character between the numbers).
struct MotionReading {
  // In milliseconds: five readings fill a payload of 0.1 s, and the stamps rise by 20.
  int64_t t = 0;
  // In the order of ToAxisData's parameters: ax, ay, az, gx, gy, gz.
  float v[6] = {};
};

// Each conversion leaves p on the character after its number, and p + 1 steps over it. In
// "100,1.5,2,3,4,5,6" the stamp stops at the first comma, and the next conversion starts at 1.5.
// The text must hold all seven numbers, because the separator is skipped without being looked at.
inline MotionReading ParseMotionReading(const char* text) {
  MotionReading r;
  // The cast is there for the type of strtoll's end pointer; the text is not written to.
  char* p = const_cast<char*>(text);
  r.t = std::strtoll(p, &p, 10);
  for (float& value : r.v) value = std::strtof(p + 1, &p);
  return r;
}

// The readings of the recording at `path` (comments and empty lines left out), at most `max`.
inline std::vector<MotionReading> ReadMotionRecording(const std::string& path, size_t max = SIZE_MAX) {
  // A path that cannot be opened gives an empty list and no error, so callers have to check the
  // size.
  std::vector<MotionReading> out;
  std::ifstream in(path);
  // The size is tested first, so no line is read once the limit is reached. The limit counts
  // readings, not lines: a comment does not use it up.
  for (std::string line; out.size() < max && std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') out.push_back(ParseMotionReading(line.c_str()));
  }
  return out;
}

// One operation of the bridge with the plugin calls expected from it. The calls of a row must not
// be empty, since a test looks at the first one to tell band operations from the others.
struct OperationCase {
  // Must be the method's exact name: the wrong thread test builds its expected message from it,
  // such as "HandleSDK.QuendaShake may be called from the main thread only".
  const char* name;
  // Takes the bridge as a parameter, so the same row can run in different scenes and on another
  // thread.
  std::function<void(HandleSDK&)> run;
  std::vector<std::string> calls;  // after the band class's init
};

// The values are picked to expose mistakes. The course id 9000000000 does not fit into 32 bits, so
// it has to travel as a long. QuendaEndGame passes its arguments to Java in another order than it
// takes them, and its values all differ, so a swap shows: 2.5 is the sixth number in C++ and the
// first in Java.
inline std::vector<OperationCase> OperationCases() {
  // An empty action, so running the table stores no callback over one that a test has set. The
  // rows capture it by value because they outlive this function.
  auto none = HandleSDK::TextAction();
  // The rows run in this order on one bridge. QuitTo comes after DestroyAPP and still expects
  // startLocalApp on the band class, so unregistering the service must leave that class in place.
  return {
      {"GetQuendaAccountInfo", [=](HandleSDK& s) { s.GetQuendaAccountInfo(true, none); }, {kWear + "GetQuendaAccountInfo()"}},
      {"GetQuendaDeviceState", [=](HandleSDK& s) { s.GetQuendaDeviceState(true, none, none); }, {kWear + "GetQuendaDeviceState()"}},
      {"QuendaShake", [=](HandleSDK& s) { s.QuendaShake(true, none); }, {kWear + "QuendaShake()"}},
      {"SetQuendaDeviceVibrate", [=](HandleSDK& s) { s.SetQuendaDeviceVibrate(true, 7, true, none); }, {kWear + "QuendaShake(int 7)"}},
      {"QuendaStartGame", [=](HandleSDK& s) { s.QuendaStartGame(true, 9000000000LL, none); },
       {kWear + "addQeWearableListener()", kWear + "QuendaStartGame(long 9000000000)"}},
      {"QuendaPauseGame", [=](HandleSDK& s) { s.QuendaPauseGame(true, none); }, {kWear + "QuendaPauseGame()"}},
      {"QuendaResumeGame", [=](HandleSDK& s) { s.QuendaResumeGame(true, none); }, {kWear + "QuendaResumeGame()"}},
      {"QuendaRestartGame", [=](HandleSDK& s) { s.QuendaRestartGame(true); }, {kWear + "QuendaRestartGame()"}},
      {"QuendaEndGame", [=](HandleSDK& s) { s.QuendaEndGame(true, none, 11, 120, 50, 40, 30, 2.5f, 0.75f, 42); },
       {kWear + "QuendaEndGame(float 2.5, int 11, float 0.75, int 120, int 50, int 40, int 30, long 42)"}},
      {"GetQuendaBattery", [=](HandleSDK& s) { s.GetQuendaBattery(true, none); }, {kWear + "GetQuendaBattery()"}},
      {"GetQuendaSupportGame", [=](HandleSDK& s) { s.GetQuendaSupportGame(true, none); }, {kWear + "GetQuendaSupportGame()"}},
      {"GetQuendaHasOnSport", [=](HandleSDK& s) { s.GetQuendaHasOnSport(true, none); }, {kWear + "GetQuendaDeviceHasOnSport()"}},
      {"GetQuendaDeviceModel", [=](HandleSDK& s) { s.GetQuendaDeviceModel(true, none); }, {kWear + "GetCurDeviceMode()"}},
      {"QuendaDeviceModelChange", [=](HandleSDK& s) { s.QuendaDeviceModelChange(true, none); }, {kWear + "SwitchCurDeviceMode(int 0)"}},
      {"GetQuendaDeviceInfo", [=](HandleSDK& s) { s.GetQuendaDeviceInfo(true, none); }, {kWear + "GetQuendaDeviceInfo()"}},
      {"AbnormalFinish", [=](HandleSDK& s) { s.AbnormalFinish(true); }, {kWear + "AbnormalFinish()"}},
      {"AddQeWearableListener", [=](HandleSDK& s) { s.AddQeWearableListener(); }, {kWear + "addQeWearableListener()"}},
      {"DestroyAPP", [=](HandleSDK& s) { s.DestroyAPP(); }, {kWear + "unregisterQuendaService()"}},
      {"QuitTo", [=](HandleSDK& s) { s.QuitTo(); }, {kWear + "startLocalApp(String \"com.qe.health\")", kHost + "Finish()"}},
      {"InitCrashReport", [=](HandleSDK& s) { s.InitCrashReport(); }, {kHost + "InitCrashReport()"}},
      {"GetDeviceInfo", [=](HandleSDK& s) { s.GetDeviceInfo(); }, {kHost + "GetDeviceInfo()"}},
      {"RequestPermission", [=](HandleSDK& s) { s.RequestPermission("android.permission.CAMERA", 7); },
       {kHost + "RequestPermission(String \"android.permission.CAMERA\", int 7)"}},
      {"GetTelePhonePermission", [=](HandleSDK& s) { s.GetTelePhonePermission(); },
       {kHost + "RequestPermission(String \"android.permission.READ_PHONE_STATE\", int 101)"}},
      {"AppFinish", [=](HandleSDK& s) { s.AppFinish(); }, {kHost + "Finish()"}},
      {"OpenURL", [=](HandleSDK& s) { s.OpenURL("用户协议", "https://agree.test/u?a=1&b=2"); },
       {kLogin + "accessBrowser(String \"用户协议\", String \"https://agree.test/u?a=1&b=2\", boolean false)"}},
  };
}

// One message from Java with its visible effects. The log line is expected only while
// AppConfig::IsLog is on.
struct CallbackCase {
  const char* callback;
  // No value stands for a Java null, which differs from empty text: the fake delivers it as null,
  // while the JVM test sends "" for it.
  std::optional<std::string> text;
  // Must be unlike the other rows' lines, since the fake's test expects to find it exactly once in
  // the whole log.
  std::string logLine;                // "" when the row writes none
  std::vector<std::string> actions;  // what the actions receive, in order
};

// Every callback row, with the slots of FillSlots and the host actions of BridgeScene.
inline std::vector<CallbackCase> CallbackCases() {
  // The order matters: the alarm rows run an action only after GetDeviceInfoCallback has set the
  // manufacturer. The actions get converted values: mode 0 becomes "model=1" and mode 1
  // "modelchange=0", "connect success" is cut to "success", and the health JSON becomes
  // "12,90,30", that is kcal, heart and dur. The rows also leave state behind that a test checks
  // after the loop, such as Bluetooth open after "0-1".
  return {
      {"RequestPermissionReturn", "granted", "RequestPermissionReturn:granted", {}},
      {"AndroidSettingsOpen", "0-1", "", {"settings=0-1"}},
      {"CurDeviceModeCallback", R"({"curDeviceMode":0})", R"(是否是手环模式回调：{"curDeviceMode":0})", {"model=1"}},
      {"SwitchCurDeviceModeCallback", R"({"curDeviceMode":1})", R"(切换手环模式回调：{"curDeviceMode":1})", {"modelchange=0"}},
      {"QuendaAccountInfoCallback", R"({"name":"n"})", R"(Quenda账号回调：{"name":"n"})", {R"(account={"name":"n"})"}},
      {"QuendaDeviceStateCallback", R"({"battery":"9"})", R"(Quenda设备状态被动回调：{"battery":"9"})", {R"(state={"battery":"9"})"}},
      {"QuendaDeviceConnectStateCallback", "connect success", "Quenda设备状态主动回调：connect success", {"state2=success"}},
      {"QuendaHealthDataCallback", R"({"kcal":12,"heart":90,"dur":30})", "", {"health=12,90,30"}},
      {"QuendaStartGameCallback", "s", "开始运动回调：s", {"start=s"}},
      {"QuendaRestartGameCallback", "r", "继续运动回调：r", {"resume=r"}},
      {"QuendaPausedGameCallback", "p", "暂停运动回调：p", {"pause=p"}},
      {"QuendaEndGameCallback", "e", "结束运动回调：e", {"end=e"}},
      {"QuendaBatteryDataCallback", "80", "设备电量回调：80", {"battery=80"}},
      {"QuendaSupportGameCallback", "1", "是否支持体感课程回调：1", {"support=1"}},
      {"QuendaHasOnSportCallback", "1", "", {"onsport=1"}},
      {"QuendaDeviceHasOnSportCallback", "0", "", {"onsport=0"}},
      {"QuendaServiceCallback", "connected", "运动健康APP进程状态回调：connected", {}},
      {"QuendaDeviceInfoCallback", R"({"NAME":"b","model":"m","did":"d"})", R"(Quenda设备信息回调：{"NAME":"b","model":"m","did":"d"})",
       {"deviceinfo=b,m,d"}},
      {"QuendaApplicationCallStateCallback", "1", "来电或接听电话", {"telephone"}},
      {"QuendaApplicationCallStateCallback", "0", "挂电话或结束电话", {"offtelephone"}},
      {"GetDeviceInfoCallback", "Quenda;B;C;D;E", "DeviceInfo:Quenda;B;C;D;E", {}},
      {"AlarmCallback", "1", "闹钟响起", {"telephone"}},  // after the device info above
      {"AlarmCallback", "0", "闹钟停止或取消", {"offtelephone"}},
      {"QuendaApplicationDidEnterBackgroundCallback", std::nullopt, "进入后台", {"background"}},
      {"QuendaApplicationDidBecomeActiveCallback", "", "返回前台", {"active"}},
      {"OnBackPressed", std::nullopt, "", {"back"}},
  };
}

}  // namespace tavrel::devicetest
