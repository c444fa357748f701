// The band bridge's members as the game layer reaches them: the bridge component (a reference,
// so a destroyed bridge fails as ObjectDisposedException) and its operations, its static
// fields, the phone's identity record, the plugin's storage measure and the way out to the
// band vendor's health app. The layer's callbacks are held as host actions (MakeHostAction):
// each runs on the main thread when its answer arrives, and one that throws is logged with its
// managed trace while the host goes on.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "device/AndroidPlatformTools.h"
#include "device/HandleSDK.h"
#include "host/HostApi.h"
#include "host/HostApiDeviceChecks.h"
#include "util/UtilityScript.h"

namespace Tavrel {

namespace {

using Common::HandleSDK;
using engine::MemberFailure;
using engine::ScriptAction;
using engine::ScriptDelegate;
using engine::Vector3;
using TextCallback = ScriptAction<std::string>;
using DeviceUpdate = ScriptAction<int64_t, Vector3, Vector3>;

// The layer's callback of `operation` as the bridge's text action (empty for null).
HandleSDK::TextAction Callback(TextCallback callback, const char* operation, const char* name = "callback") {
  // The label is what the log shows when the layer's delegate throws, for example
  // "HandleSDK.GetQuendaBattery callback". Operations whose parameter is called something else
  // pass `name`, so the entry points at the right C# argument.
  return engine::MakeHostAction<const std::string&>(std::move(callback), std::string("HandleSDK.") + operation + " " + name);
}

// Runs a bridge operation; one that may not run yet (the plugin class it needs is not
// created) fails as InvalidOperationException, a failed plugin call as Exception.
template <class F>
void OnBridge(F&& run) {
  // Only std::logic_error and the types derived from it are translated, its text kept as the
  // managed message; std::invalid_argument and std::out_of_range are among them. Other exceptions,
  // std::runtime_error for one, pass through unchanged. `run` is called before OnBridge returns,
  // which is what lets the lambdas below capture by reference and move their callbacks.
  try {
    run();
  } catch (const std::logic_error& e) {
    throw MemberFailure("System.InvalidOperationException", e.what());
  }
}

// A workout figure the health app is given: a count is never negative, a rate or a power is a
// finite number.
void CheckCount(const char* name, int32_t value) {
  // Zero passes. The parameter's name goes into the message because five counts share this check.
  if (value < 0) {
    throw MemberFailure("System.ArgumentOutOfRangeException",
                        std::string("HandleSDK.QuendaEndGame: ") + name + " is " + std::to_string(value) + "; a count is never negative");
  }
}
void CheckFinite(const char* name, float value) {
  // Refuses NaN and both infinities. A finite negative value passes, unlike in CheckCount.
  if (!std::isfinite(value)) {
    throw MemberFailure("System.ArgumentOutOfRangeException", std::string("HandleSDK.QuendaEndGame: ") + name + " is not a finite number");
  }
}

// The bridge is asked for on each call and no pointer to it is kept here.
HandleSDK* Instance() { return HandleSDK::Instance(); }

// The registrations, SetQuendaHealthDataCallback and Prepare run without OnBridge, so a
// std::logic_error from them would leave as it is. In the DeviceProbe tests these four reach no
// Java method, whereas the operations wrapped in OnBridge do.
void RegisterAndroidSettingsAC(HandleSDK* self, TextCallback ac) {
  self->RegisterAndroidSettingsAC(Callback(std::move(ac), "RegisterAndroidSettingsAC", "ac"));
}
void RegisterBluetoothState(HandleSDK* self, TextCallback callback) {
  self->RegisterBluetoothState(Callback(std::move(callback), "RegisterBluetoothState"));
}
void Prepare(HandleSDK* self) { self->Prepare(); }
// The pattern of the operations below: the layer's delegate is wrapped by Callback under the
// operation's name and handed on with the arguments. Called before the band class exists, this one
// fails in the layer as InvalidOperationException with a text that begins
// "HandleSDK.GetQuendaBattery: the band class is not created yet".
void GetQuendaBattery(HandleSDK* self, bool isExecute, TextCallback callback) {
  OnBridge([&] { self->GetQuendaBattery(isExecute, Callback(std::move(callback), "GetQuendaBattery")); });
}
void GetQuendaSupportGame(HandleSDK* self, bool isExecute, TextCallback callback) {
  OnBridge([&] { self->GetQuendaSupportGame(isExecute, Callback(std::move(callback), "GetQuendaSupportGame")); });
}
void AddQeWearableListener(HandleSDK* self) {
  OnBridge([&] { self->AddQeWearableListener(); });
}
void GetQuendaDeviceInfo(HandleSDK* self, bool isExecute, TextCallback callback) {
  OnBridge([&] { self->GetQuendaDeviceInfo(isExecute, Callback(std::move(callback), "GetQuendaDeviceInfo")); });
}
// Two delegates with labels of their own, so the log tells which one threw. Each argument moves a
// different parameter, so the order in which the compiler evaluates them does not matter.
void GetQuendaDeviceState(HandleSDK* self, bool isExecute, TextCallback callback, TextCallback callback2) {
  OnBridge([&] {
    self->GetQuendaDeviceState(isExecute, Callback(std::move(callback), "GetQuendaDeviceState"),
                               Callback(std::move(callback2), "GetQuendaDeviceState", "callback2"));
  });
}
void SetQuendaHealthDataCallback(HandleSDK* self, TextCallback callback) {
  self->SetQuendaHealthDataCallback(Callback(std::move(callback), "SetQuendaHealthDataCallback"));
}
void SetQuendaDeviceVibrate(HandleSDK* self, bool isExecute, int32_t vibrateId, bool isStrengthen, TextCallback callback) {
  OnBridge(
      [&] { self->SetQuendaDeviceVibrate(isExecute, vibrateId, isStrengthen, Callback(std::move(callback), "SetQuendaDeviceVibrate")); });
}
// The course id is 64 bits wide all the way: the test sends 9000000000, which would not fit in 32
// bits, and Java receives it whole. A start shows there as two calls, addQeWearableListener and
// then QuendaStartGame.
void QuendaStartGame(HandleSDK* self, bool isExecute, int64_t courseId, TextCallback callback) {
  OnBridge([&] { self->QuendaStartGame(isExecute, courseId, Callback(std::move(callback), "QuendaStartGame")); });
}
void QuendaPauseGame(HandleSDK* self, bool isExecute, TextCallback callback) {
  OnBridge([&] { self->QuendaPauseGame(isExecute, Callback(std::move(callback), "QuendaPauseGame")); });
}
void QuendaResumeGame(HandleSDK* self, bool isExecute, TextCallback callback) {
  OnBridge([&] { self->QuendaResumeGame(isExecute, Callback(std::move(callback), "QuendaResumeGame")); });
}
void QuendaEndGame(HandleSDK* self, bool isExecute, TextCallback callback, int32_t maxCombNum, int32_t totalBoxingNum, int32_t perfectNum,
                   int32_t goodNum, int32_t missNum, float maxBoxingPower, float hitRate, int64_t courseId) {
  // The figures are checked before the callback is wrapped or the bridge touched, so a refused
  // call registers nothing and sends nothing. The first bad figure in this order is the one
  // reported. courseId is not checked.
  CheckCount("maxCombNum", maxCombNum);
  CheckCount("totalBoxingNum", totalBoxingNum);
  CheckCount("perfectNum", perfectNum);
  CheckCount("goodNum", goodNum);
  CheckCount("missNum", missNum);
  CheckFinite("maxBoxingPower", maxBoxingPower);
  CheckFinite("hitRate", hitRate);
  OnBridge([&] {
    // Five int32_t counts stand side by side, so swapping two of them still compiles. The Java
    // method takes the figures in another order, with the floats among the ints; the bridge does
    // that reordering, and here the order follows the parameter list above.
    self->QuendaEndGame(isExecute, Callback(std::move(callback), "QuendaEndGame"), maxCombNum, totalBoxingNum, perfectNum, goodNum, missNum,
                        maxBoxingPower, hitRate, courseId);
  });
}
// Neither this nor AbnormalFinish takes a callback, so the layer learns only that the call was
// made or failed.
void QuendaRestartGame(HandleSDK* self, bool isExecute) {
  OnBridge([&] { self->QuendaRestartGame(isExecute); });
}
void AbnormalFinish(HandleSDK* self, bool isExecute) {
  OnBridge([&] { self->AbnormalFinish(isExecute); });
}
void GetQuendaDeviceModel(HandleSDK* self, bool isExecute, TextCallback callback) {
  OnBridge([&] { self->GetQuendaDeviceModel(isExecute, Callback(std::move(callback), "GetQuendaDeviceModel")); });
}
void QuendaDeviceModelChange(HandleSDK* self, bool isExecute, TextCallback callback) {
  OnBridge([&] { self->QuendaDeviceModelChange(isExecute, Callback(std::move(callback), "QuendaDeviceModelChange")); });
}
void GetQuendaHasOnSport(HandleSDK* self, bool isExecute, TextCallback callback) {
  OnBridge([&] { self->GetQuendaHasOnSport(isExecute, Callback(std::move(callback), "GetQuendaHasOnSport")); });
}
void GetQuendaAccountInfo(HandleSDK* self, bool isExecute, TextCallback callback) {
  OnBridge([&] { self->GetQuendaAccountInfo(isExecute, Callback(std::move(callback), "GetQuendaAccountInfo")); });
}
// Both texts are measured before the plugin is reached, the title first. The limit counts UTF-8
// bytes and not letters: 30000 letters of three bytes each make 90000 bytes and are refused,
// although 30000 is well below 65536. An empty text passes.
void OpenURL(HandleSDK* self, const std::string& title, const std::string& url) {
  CheckTextLength("HandleSDK.OpenURL", "title", title);
  CheckTextLength("HandleSDK.OpenURL", "url", url);
  OnBridge([&] { self->OpenURL(title, url); });
}
void AppFinish(HandleSDK* self) {
  OnBridge([&] { self->AppFinish(); });
}

// The static fields: what the layer sets is what the bridge runs; a read gives the layer's
// delegate back (null when none, or when the host set one of its own).
DeviceUpdate GetDeviceUpdateAC() { return DeviceUpdate(engine::DelegateOf(HandleSDK::DeviceUpdateAC)); }
// Replaces whatever the slot held, an action of the host's own included. A null delegate leaves
// the slot empty, which callers can test as a bool.
void SetDeviceUpdateAC(DeviceUpdate action) {
  HandleSDK::DeviceUpdateAC = engine::MakeHostAction<int64_t, Vector3, Vector3>(std::move(action), "HandleSDK.DeviceUpdateAC");
}
// One flag with two writers: the band service's callback sets it as well, so a read gives
// whichever wrote last.
bool GetQuendaHealthAPPIsExist() { return HandleSDK::QuendaHealthAPPIsExist; }
void SetQuendaHealthAPPIsExist(bool value) { HandleSDK::QuendaHealthAPPIsExist = value; }
ScriptDelegate GetOnBackAction() { return engine::DelegateOf(HandleSDK::OnBackAction); }
// The layer may call this from inside the running back action, as the one-shot action in the tests
// does to clear itself. Code that runs the slot must therefore cope with its being replaced or
// emptied before the action returns.
void SetOnBackAction(ScriptDelegate action) {
  HandleSDK::OnBackAction = engine::MakeHostAction<>(std::move(action), "HandleSDK.OnBackAction");
}

// The phone's identity crosses field by field, in the record's field order.
std::string& DeviceInfoField(int32_t field) {
  Tavrel::AndroidDeviceInfo& info = HandleSDK::mAndroidDeviceInfo;
  // A field's number is its place in this array, from 0 for MANUFACTURER to 4 for MODEL. The
  // managed side sends the bare number, so reordering the entries would put values in the wrong
  // fields without any error.
  std::string* fields[] = {&info.MANUFACTURER, &info.BRAND, &info.BOARD, &info.DEVICE, &info.MODEL};
  // The number comes from the layer and indexes a plain array, so it has to be checked first. The
  // 5 must change together with the array's length.
  if (field < 0 || field >= 5) {
    throw MemberFailure("System.ArgumentOutOfRangeException", "AndroidDeviceInfo has no field " + std::to_string(field));
  }
  // A reference into the bridge's live record, not a copy: SetDeviceInfoField writes through it,
  // and GetDeviceInfoField copies by returning a value.
  return *fields[field];
}
std::string GetDeviceInfoField(int32_t field) { return DeviceInfoField(field); }
// The length is checked before the field number, so a text that is too long sent to field 9 is
// reported for its length. Nothing is assigned unless both checks pass. The bridge acts on the
// record: its alarm rule reads the maker, so a value set here can switch alarms on or off.
void SetDeviceInfoField(int32_t field, const std::string& value) {
  CheckTextLength("HandleSDK.mAndroidDeviceInfo", "value", value);
  DeviceInfoField(field) = value;
}

// Despite its name the figure is free storage: in the tests this call ends in the plugin's
// GetFreeStorageSpace.
int64_t GetAvailableMemory() { return Common::PlatformTools::GetAvailableMemory(); }
// Takes no bridge from the layer, yet goes through OnBridge because it ends in plugin calls too:
// the tests see startLocalApp and then the host activity's Finish.
void AppQuit() {
  OnBridge([] { Common::UtilityScript::AppQuit(); });
}

}  // namespace

// The table that ties each function above to the C# class and method the layer calls. The last
// text names the parameters in the order of the C++ function, with `self` first where a bridge is
// needed. These names reach the layer in its exceptions, as "Parameter name: title" or
// "Common.HandleSDK.NativeGetQuendaBattery may be called from the main thread only", so renaming
// one changes what callers read. A function left out here cannot be reached through this table.
std::vector<engine::NativeMember> HostApiDeviceMembers() {
  using engine::Member;
  // Shared by all entries but the last two, which belong to PlatformTools and UtilityScript.
  const std::string sdk = "Common.HandleSDK";
  return {
      Member<&Instance>(sdk, "NativeInstance", ""),
      Member<&RegisterAndroidSettingsAC>(sdk, "NativeRegisterAndroidSettingsAC", "self, ac"),
      Member<&RegisterBluetoothState>(sdk, "NativeRegisterBluetoothState", "self, callback"),
      Member<&Prepare>(sdk, "NativePrepare", "self"),
      Member<&GetQuendaBattery>(sdk, "NativeGetQuendaBattery", "self, isExecute, callback"),
      Member<&GetQuendaSupportGame>(sdk, "NativeGetQuendaSupportGame", "self, isExecute, callback"),
      Member<&AddQeWearableListener>(sdk, "NativeAddQeWearableListener", "self"),
      Member<&GetQuendaDeviceInfo>(sdk, "NativeGetQuendaDeviceInfo", "self, isExecute, callback"),
      Member<&GetQuendaDeviceState>(sdk, "NativeGetQuendaDeviceState", "self, isExecute, callback, callback2"),
      Member<&SetQuendaHealthDataCallback>(sdk, "NativeSetQuendaHealthDataCallback", "self, callback"),
      Member<&SetQuendaDeviceVibrate>(sdk, "NativeSetQuendaDeviceVibrate", "self, isExecute, vibrateId, isStrengthen, callback"),
      Member<&QuendaStartGame>(sdk, "NativeQuendaStartGame", "self, isExecute, courseId, callback"),
      Member<&QuendaPauseGame>(sdk, "NativeQuendaPauseGame", "self, isExecute, callback"),
      Member<&QuendaResumeGame>(sdk, "NativeQuendaResumeGame", "self, isExecute, callback"),
      Member<&QuendaEndGame>(
          sdk, "NativeQuendaEndGame",
          "self, isExecute, callback, maxCombNum, totalBoxingNum, perfectNum, goodNum, missNum, maxBoxingPower, hitRate, courseId"),
      Member<&QuendaRestartGame>(sdk, "NativeQuendaRestartGame", "self, isExecute"),
      Member<&AbnormalFinish>(sdk, "NativeAbnormalFinish", "self, isExecute"),
      Member<&GetQuendaDeviceModel>(sdk, "NativeGetQuendaDeviceModel", "self, isExecute, callback"),
      Member<&QuendaDeviceModelChange>(sdk, "NativeQuendaDeviceModelChange", "self, isExecute, callback"),
      Member<&GetQuendaHasOnSport>(sdk, "NativeGetQuendaHasOnSport", "self, isExecute, callback"),
      Member<&GetQuendaAccountInfo>(sdk, "NativeGetQuendaAccountInfo", "self, isExecute, callback"),
      Member<&OpenURL>(sdk, "NativeOpenURL", "self, title, url"),
      Member<&AppFinish>(sdk, "NativeAppFinish", "self"),
      Member<&GetDeviceUpdateAC>(sdk, "NativeGetDeviceUpdateAC", ""),
      Member<&SetDeviceUpdateAC>(sdk, "NativeSetDeviceUpdateAC", "value"),
      Member<&GetQuendaHealthAPPIsExist>(sdk, "NativeGetQuendaHealthAPPIsExist", ""),
      Member<&SetQuendaHealthAPPIsExist>(sdk, "NativeSetQuendaHealthAPPIsExist", "value"),
      Member<&GetOnBackAction>(sdk, "NativeGetOnBackAction", ""),
      Member<&SetOnBackAction>(sdk, "NativeSetOnBackAction", "value"),
      Member<&GetDeviceInfoField>(sdk, "NativeGetDeviceInfoField", "field"),
      Member<&SetDeviceInfoField>(sdk, "NativeSetDeviceInfoField", "field, value"),
      Member<&GetAvailableMemory>("Common.PlatformTools", "NativeGetAvailableMemory", ""),
      Member<&AppQuit>("Common.UtilityScript", "NativeAppQuit", ""),
  };
}

}  // namespace Tavrel
