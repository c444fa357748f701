// The host controller's and the configuration's members of the host interface: the host
// controller's scene references, AppConfig, the helper class's paths, platform code and random
// integers; joined with the platform's members and the main-thread helper's operations
// (HostApiControlParts.h). The C# side is script/HostApi/Control*.cs.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Transform.h"
#include "host/HostApi.h"
#include "host/HostApiControlParts.h"
#include "host/HotFixMgr.h"
#include "settings/AppConfig.h"
#include "util/AppDevice.h"
#include "util/AppPaths.h"

namespace Tavrel {

namespace {

using Common::AppConfig;
using engine::Member;
using engine::MemberFailure;
using engine::MemberThreads;

// ---- AppConfig ------------------------------------------------------------------------------

// Where the plain values live, for the managed side to read them in place on the main thread
// (what the getters below would give, without a call per read); 0 for a number that names none.
int64_t ValueCell(int32_t which) {
  switch (which) {
    case 0: return reinterpret_cast<int64_t>(&AppConfig::IsRelease);
    case 1: return reinterpret_cast<int64_t>(&AppConfig::IsResDownLoad);
    case 2: return reinterpret_cast<int64_t>(&AppConfig::ServerIndex);
    case 3: return reinterpret_cast<int64_t>(&AppConfig::IsLog);
    case 4: return reinterpret_cast<int64_t>(&AppConfig::IsUseQuendaRes);
    default: throw MemberFailure("System.ArgumentOutOfRangeException", "no configuration value " + std::to_string(which));
  }
}

// A plain static value read and written as it is.
template <auto* Value>
auto GetValue() {
  return *Value;
}
template <auto* Value>
void SetValue(std::remove_pointer_t<decltype(Value)> value) {
  *Value = value;
}

// Version texts are one line each: the web API sends two of them as request headers, where a
// line break would add headers of its own.
constexpr size_t kMaxVersionText = 1024;
constexpr size_t kMaxSecretKey = 4096;

void CheckConfigText(const char* name, const std::string& text, size_t limit, bool oneLine) {
  if (text.size() > limit) {
    throw MemberFailure("System.ArgumentOutOfRangeException", std::string("AppConfig.") + name + ": a text of " + std::to_string(text.size()) +
                                                                  " bytes is longer than the " + std::to_string(limit) + " bytes allowed");
  }
  if (oneLine && text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    throw MemberFailure("System.ArgumentException", std::string("AppConfig.") + name + ": the text holds a line break or a NUL; it must be one line");
  }
}

template <std::string* Text, const char* Name, size_t Limit, bool OneLine>
void SetText(std::string text) {
  CheckConfigText(Name, text, Limit, OneLine);
  *Text = std::move(text);
}

constexpr char kShowVer[] = "ShowVer";
constexpr char kInnerVer[] = "InnerVer";
constexpr char kResVer[] = "ResVer";
constexpr char kQuendaVideoVersion[] = "QuendaVideoVersion";
constexpr char kSecretKey[] = "secretKey";

int32_t BuildChannel() { return static_cast<int32_t>(AppConfig::BuildChannel()); }

// ---- HotFixMgr's scene references ----------------------------------------------------------

template <class T, engine::Handle<T>* Reference>
T* GetReference() {
  return Reference->Get();
}
template <class T, engine::Handle<T>* Reference>
void SetReference(engine::OrNull<T> value) {
  *Reference = value.object;
}

// The log collector crosses as the one managed wrapper of the host's collector. Setting null lets
// go of it (its capture ends when nothing else holds it); setting the wrapper back returns the
// same collector, which stays parked here meanwhile.
std::shared_ptr<LogCollector>& ParkedCollector() {
  static std::shared_ptr<LogCollector> parked;
  return parked;
}
void SetLogCollector(bool present) {
  std::shared_ptr<LogCollector>& parked = ParkedCollector();
  if (!present) {
    if (HotFixMgr::logCollector) parked = std::move(HotFixMgr::logCollector);
    HotFixMgr::logCollector.reset();
    return;
  }
  if (HotFixMgr::logCollector) return;
  if (!parked) {
    throw MemberFailure("System.InvalidOperationException",
                        "HotFixMgr.logCollector: the host has no log collector to set back; only the collector the host made can be set");
  }
  HotFixMgr::logCollector = std::move(parked);
}

}  // namespace

std::vector<engine::NativeMember> HostApiControlMembers() {
  std::vector<engine::NativeMember> members = {
      // AppConfig: read-only properties.
      Member<&BuildChannel>("Common.AppConfig", "NativeBuildChannel", ""),
      Member<&AppConfig::IsBluePermission>("Common.AppConfig", "NativeIsBluePermission", ""),
      Member<&AppConfig::IsLocationPermission>("Common.AppConfig", "NativeIsLocationPermission", ""),
      Member<&AppConfig::IsGpsPermission>("Common.AppConfig", "NativeIsGpsPermission", ""),
      Member<&AppConfig::CanvasWidth>("Common.AppConfig", "NativeCanvasWidth", ""),
      Member<&AppConfig::CanvasHeight>("Common.AppConfig", "NativeCanvasHeight", ""),
      // AppConfig: fields the layer reads and writes.
      Member<&ValueCell>("Common.AppConfig", "NativeValueCell", "which"),
      Member<&GetValue<&AppConfig::IsRelease>>("Common.AppConfig", "NativeGetIsRelease", ""),
      Member<&SetValue<&AppConfig::IsRelease>>("Common.AppConfig", "NativeSetIsRelease", "value"),
      Member<&GetValue<&AppConfig::IsResDownLoad>>("Common.AppConfig", "NativeGetIsResDownLoad", ""),
      Member<&SetValue<&AppConfig::IsResDownLoad>>("Common.AppConfig", "NativeSetIsResDownLoad", "value"),
      Member<&GetValue<&AppConfig::ServerIndex>>("Common.AppConfig", "NativeGetServerIndex", ""),
      Member<&SetValue<&AppConfig::ServerIndex>>("Common.AppConfig", "NativeSetServerIndex", "value"),
      Member<&GetValue<&AppConfig::IsLog>>("Common.AppConfig", "NativeGetIsLog", ""),
      Member<&SetValue<&AppConfig::IsLog>>("Common.AppConfig", "NativeSetIsLog", "value"),
      Member<&GetValue<&AppConfig::IsUseQuendaRes>>("Common.AppConfig", "NativeGetIsUseQuendaRes", ""),
      Member<&SetValue<&AppConfig::IsUseQuendaRes>>("Common.AppConfig", "NativeSetIsUseQuendaRes", "value"),
      Member<&GetValue<&AppConfig::ShowVer>>("Common.AppConfig", "NativeGetShowVer", ""),
      Member<&SetText<&AppConfig::ShowVer, kShowVer, kMaxVersionText, true>>("Common.AppConfig", "NativeSetShowVer", "value"),
      Member<&GetValue<&AppConfig::InnerVer>>("Common.AppConfig", "NativeGetInnerVer", ""),
      Member<&SetText<&AppConfig::InnerVer, kInnerVer, kMaxVersionText, true>>("Common.AppConfig", "NativeSetInnerVer", "value"),
      Member<&GetValue<&AppConfig::ResVer>>("Common.AppConfig", "NativeGetResVer", ""),
      Member<&SetText<&AppConfig::ResVer, kResVer, kMaxVersionText, true>>("Common.AppConfig", "NativeSetResVer", "value"),
      Member<&GetValue<&AppConfig::QuendaVideoVersion>>("Common.AppConfig", "NativeGetQuendaVideoVersion", ""),
      Member<&SetText<&AppConfig::QuendaVideoVersion, kQuendaVideoVersion, kMaxVersionText, true>>("Common.AppConfig",
                                                                                                    "NativeSetQuendaVideoVersion", "value"),
      Member<&GetValue<&AppConfig::secretKey>>("Common.AppConfig", "NativeGetSecretKey", ""),
      Member<&SetText<&AppConfig::secretKey, kSecretKey, kMaxSecretKey, false>>("Common.AppConfig", "NativeSetSecretKey", "value"),

      // HotFixMgr's scene references. The engine's service port reads the collector and the
      // warm-up display (the engine's own tests run the sample layer without this section).
      Member<&GetReference<engine::Transform, &HotFixMgr::UIRootTrans>>("Tavrel.HotFixMgr", "NativeGetUIRootTrans", ""),
      Member<&SetReference<engine::Transform, &HotFixMgr::UIRootTrans>>("Tavrel.HotFixMgr", "NativeSetUIRootTrans", "value"),
      Member<&GetReference<engine::Transform, &HotFixMgr::OtherTrans>>("Tavrel.HotFixMgr", "NativeGetOtherTrans", ""),
      Member<&SetReference<engine::Transform, &HotFixMgr::OtherTrans>>("Tavrel.HotFixMgr", "NativeSetOtherTrans", "value"),
      Member<&GetReference<engine::Transform, &HotFixMgr::M3DParent>>("Tavrel.HotFixMgr", "NativeGetM3DParent", ""),
      Member<&SetReference<engine::Transform, &HotFixMgr::M3DParent>>("Tavrel.HotFixMgr", "NativeSetM3DParent", "value"),
      Member<&GetReference<engine::Transform, &HotFixMgr::PostprocessTrans>>("Tavrel.HotFixMgr", "NativeGetPostprocessTrans", ""),
      Member<&SetReference<engine::Transform, &HotFixMgr::PostprocessTrans>>("Tavrel.HotFixMgr", "NativeSetPostprocessTrans", "value"),
      Member<&SetReference<engine::Transform, &HotFixMgr::MWarmupVideo>>("Tavrel.HotFixMgr", "NativeSetMWarmupVideo", "value"),
      Member<&GetReference<engine::Camera, &HotFixMgr::M3DCamera>>("Tavrel.HotFixMgr", "NativeGetM3DCamera", ""),
      Member<&SetReference<engine::Camera, &HotFixMgr::M3DCamera>>("Tavrel.HotFixMgr", "NativeSetM3DCamera", "value"),
      Member<&GetReference<engine::Camera, &HotFixMgr::MRoleCamera>>("Tavrel.HotFixMgr", "NativeGetMRoleCamera", ""),
      Member<&SetReference<engine::Camera, &HotFixMgr::MRoleCamera>>("Tavrel.HotFixMgr", "NativeSetMRoleCamera", "value"),
      Member<&GetReference<engine::Camera, &HotFixMgr::MUICamera>>("Tavrel.HotFixMgr", "NativeGetMUICamera", ""),
      Member<&SetReference<engine::Camera, &HotFixMgr::MUICamera>>("Tavrel.HotFixMgr", "NativeSetMUICamera", "value"),
      Member<&GetReference<engine::Light, &HotFixMgr::MainLight>>("Tavrel.HotFixMgr", "NativeGetMainLight", ""),
      Member<&SetReference<engine::Light, &HotFixMgr::MainLight>>("Tavrel.HotFixMgr", "NativeSetMainLight", "value"),
      Member<&GetReference<engine::Light, &HotFixMgr::RoleLight>>("Tavrel.HotFixMgr", "NativeGetRoleLight", ""),
      Member<&SetReference<engine::Light, &HotFixMgr::RoleLight>>("Tavrel.HotFixMgr", "NativeSetRoleLight", "value"),
      Member<&SetLogCollector>("Tavrel.HotFixMgr", "NativeSetLogCollector", "present"),

      // UtilityScript: paths, platform code, random integers. The paths and the platform code are
      // fixed before the first frame, so any thread may read them.
      Member<&Common::AppPaths::GetPersistentDataPath, MemberThreads::Any>("Common.UtilityScript", "NativePersistentDataPath", ""),
      Member<&Common::AppPaths::GetStreamingAssetsPath, MemberThreads::Any>("Common.UtilityScript", "NativeStreamingAssetsPath", ""),
      Member<&Common::AppPaths::GetPersistentDataFilePath, MemberThreads::Any>("Common.UtilityScript", "NativePersistentDataFilePath", ""),
      Member<&Common::AppPaths::ResPath, MemberThreads::Any>("Common.UtilityScript", "NativeResPath", ""),
      Member<&Common::AppPaths::ResURLPath, MemberThreads::Any>("Common.UtilityScript", "NativeResURLPath", ""),
      Member<&Common::AppPaths::GetABPath, MemberThreads::Any>("Common.UtilityScript", "NativeABPath", ""),
      Member<&Common::AppPaths::GetCurrentPlatform, MemberThreads::Any>("Common.UtilityScript", "NativeCurrentPlatform", ""),
      Member<&Common::AppDevice::GetRandomInt>("Common.UtilityScript", "NativeGetRandomInt", "min, max"),
  };
  for (const auto& part : {HostApiPlatformMembers(), HostApiCoroutineMembers()}) members.insert(members.end(), part.begin(), part.end());
  return members;
}

}  // namespace Tavrel
