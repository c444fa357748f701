// The host controller: one component in the main scene that fixes the build's configuration,
// sets up the shared services, shows the update screen and drops the boot scene; then loads
// the game layer and forwards the engine's lifecycle, commands and motion samples into it.
//
// Start-up lives in Awake (display and canvas) and Start (everything else), step by step in
// one place; what is not built yet is listed under "Missing" at the top of HotFixMgr.cpp.
//
// Loading, once the update screen reports the content current (_DownLoadComplete): the
// layer's assembly ("Data/1003/10031"), the signed manifest beside it ("Data/1003/layer.manifest")
// and its symbols ("Data/1003/10032") are read on workers (or, on Android and iOS with content
// update off, by web requests in a routine) and restored; the manifest's signature is checked
// against the publisher's key in the settings, and each file against the size and SHA-256 the
// manifest names, so no byte reaches the script runtime unchecked. Then the host API assembly
// (beside the program) and the layer are loaded into a new script domain, the entry object
// "HotFixDomain.HFHotFixMgr" is made and its "Start" runs.
// Refusals, each with one line: an assembly or manifest that fails the check is not loaded
// (error; the app stays on the update screen); a layer older than the newest one this device
// has loaded (kept under the data root) is not loaded either (error), unless the development
// setting mAllowOlderLayer allows it outside the shipping flavours; symbols that fail the
// check are left out (warning; the layer runs without file and line in its traces).
//
// Forwarding, once started: the three frame phases and three step phases through the relays
// (UpdateHandleA/B/C), pause changes, quit, destroy, host-to-script commands and motion
// samples; while paused only samples, quit, destroy and the pause change back go through.
// A phase that fails is logged by the host as "the game layer's UpdateA failed: ..." and is
// called again the next frame; a phase failing every frame is logged once a second with a
// count. Entry methods that are missing or take other types are reported once, at load.
// Thread rules: main thread only; the file reads run on workers and meet the main thread
// through the worker pool's completions.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/GameLayerFiles.h"
#include "device/DeviceDataFormat.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Transform.h"
#include "engine/WebRequest.h"
#include "engine/script/ScriptError.h"
#include "content/LayerManifest.h"
#include "host/LayerDomain.h"
#include "update/UpdateScreenPort.h"
#include "scheduling/LogThrottle.h"
#include "services/LogCollector.h"
#include "settings/AppConfig.h"

namespace Tavrel {

class HelperHooks;

class HotFixMgr : public engine::Behaviour, public Common::AxisDataTarget {
 public:
  // Runs before the other components of the main scene in each frame.
  static constexpr int kExecutionOrder = -1000;
  static constexpr const char* kBootScene = "Start";
  static constexpr const char* kCanvasObject = "ObjectPool";
  static constexpr const char* kWarmupVideoChild = "WarmupVideo";
  static constexpr const char* kOtherTransName = "OtherTrans";
  // Screens at least this wide for their height (16:9) match the canvas to the height.
  static constexpr float kWideAspect = 1.7777778f;
  static constexpr float kUnloadBootDelaySeconds = 0.5f;

  // Scene settings, in declaration order.
  engine::Transform* m3DParent = nullptr;
  engine::Transform* mPostprocess = nullptr;
  engine::Camera* m3DCamera = nullptr;
  engine::Camera* mRoleCamera = nullptr;
  engine::Camera* mUICamera = nullptr;
  engine::Light* mMainLight = nullptr;
  engine::Light* mRoleLight = nullptr;
  engine::GameObject* _resDownLoadPanel = nullptr;
  bool mIsLog = false;
  bool mIsOutTestBuild = false;
  bool mIsStableServerBuild = false;
  bool mIsOutReleaseBuild = false;
  Common::BuildChannel mBuildChannel = Common::BuildChannel::QuendaAndroid;
  int32_t PreloadCount = 6;
  // Development only: a game layer older than the newest one this device has loaded loads
  // anyway (with a warning). Never honoured in the shipping flavours (stable, release).
  bool mAllowOlderLayer = false;
  // The domain the game layer is loaded into; when empty, a child domain of the script runtime
  // (MonoLayerDomain). Tests give a stand-in (StandInLayerDomain).
  LayerDomainFactory mLayerDomain;

  // Scene references shared with the game layer; filled once at start-up. A reference to an
  // object that was destroyed reads as empty.
  // The log collector (step 8 of start-up); it lives as long as the process.
  static inline std::shared_ptr<LogCollector> logCollector;
  static inline engine::Handle<engine::Transform> UIRootTrans;  // set by the game layer
  static inline engine::Handle<engine::Transform> OtherTrans;
  static inline engine::Handle<engine::Transform> M3DParent;
  static inline engine::Handle<engine::Transform> PostprocessTrans;
  static inline engine::Handle<engine::Camera> M3DCamera;
  static inline engine::Handle<engine::Camera> MRoleCamera;
  static inline engine::Handle<engine::Camera> MUICamera;
  static inline engine::Handle<engine::Light> MainLight;
  static inline engine::Handle<engine::Light> RoleLight;
  static inline engine::Handle<engine::Transform> MWarmupVideo;

  // The game layer's files below the content base, and the entry type.
  static constexpr const char* kAssemblyFile = Tavrel::GameLayerFiles::kAssemblyFile;
  static constexpr const char* kSymbolsFile = Tavrel::GameLayerFiles::kSymbolsFile;
  static constexpr const char* kManifestFile = Tavrel::GameLayerFiles::kManifestFile;
  static constexpr const char* kEntryType = "HotFixDomain.HFHotFixMgr";
  static constexpr const char* kHostApiAssembly = "HostApi.dll";
  // Content substitution windows of the layer's files.
  static constexpr int32_t kUpCount = Tavrel::GameLayerFiles::kUpCount;
  static constexpr int32_t kDownCount = Tavrel::GameLayerFiles::kDownCount;

  // The folder that holds the host API assembly (HostApi.dll, with HostApi.dll.mdb): the
  // program's own folder, set by the runner; tests point it at the build tree.
  static inline std::string HostApiFolder;

  HotFixMgr();
  ~HotFixMgr() override;

  void Awake() override;
  void Start() override;
  void Update() override;
  // The pause handler: forwards a change of the pause state to the started layer.
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  // ---- loading ----------------------------------------------------------------------------

  // The loading entry: the update screen's completion action.
  void _DownLoadComplete();
  // Starts loading; returns at once, loading finishes on the main thread in later frames.
  void LoadHotFixAssembly();
  // The base of the layer's file locations: the local content folder's URL when content
  // update is on and the platform code is above 0; else the package folder two levels above
  // the streaming root (a plain path).
  static std::string HotFixBasePath();

  // ---- forwarding -------------------------------------------------------------------------

  // Host-to-script command; also the main-thread helper's host-to-script hook. Dropped (not
  // queued) while the game layer is not started or is paused.
  void HandleCMD(const std::string& cmd);
  // Script-to-host command: "OnPostProcess" shows the post-processing object, "OffPostProcess"
  // hides it; any other text is ignored (compared exactly).
  void ScriptToHostCmd(const std::string& cmd);
  // One motion sample; reaches the layer also while paused. Before the layer is loaded the
  // call fails (ScriptError).
  void ToAxisData(int64_t timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) override;

  // Callbacks of the platform plugin's bridge: going to the background pauses the layer and
  // stops scaled time, coming back resumes both; calls and alarms become commands.
  void _EnterBackgroundCallbackF();
  void _BecomeActiveCallbackF();
  void _TelePhoneF();
  void _OffTellePhoneF();
  void _EnterAgainBoxingCallback();
  // Events of the warm-up video.
  void _OnReadyToPlay();
  void _OnFirstFrameReady();
  void _OnFinishPlaying();

  // The build flavour rules: a later flavour overrides an earlier one.
  static void ApplyBuildFlavour(bool outTest, bool stableServer, bool outRelease);

  // The game layer is started / the pause state last forwarded to it.
  bool IsStarted() const { return _isInited; }
  bool IsPaused() const { return _isPause; }

 private:
  friend struct HotFixMgrTestAccess;

  // Drops the boot scene if it is still loaded; runs 0.5 s after the host starts.
  void _UnLoadScene();

  // The game layer's running count of finished preload steps (CoroutineHelper::PreLoadP).
  void _UpdateCount2(int32_t num);

  // One of the layer's files as read: its bytes, and for the assembly the signed manifest
  // that lies beside it (read when `manifestLocation` is set). A read that fails repeatedly
  // reports at most once a second.
  struct LayerFile {
    std::vector<uint8_t> bytes;
    std::string manifestLocation;
    std::vector<uint8_t> manifest;
    std::string refused;  // why the file was not read (larger than a layer's file may be); then no bytes
    Common::LogThrottle failures{std::chrono::seconds(1)};
  };
  // Reads `location` (a URL, or a plain path read as a file URL) into `buffer` on a worker,
  // reporting the read fraction through `reports` (may be null) after every 1,024 bytes.
  // True when done; false after logging the failure, so the pool calls it again.
  static bool _DownloadElevation(const std::string& location, LayerFile& buffer, FileProgressReports* reports);

  // Restores and checks the two files against the manifest, refuses an older layer, loads
  // them, records the layer's version, then registers and starts the layer.
  void _ParseFile(const LayerFile& assembly, const LayerFile& symbols);
  void InitializeScriptDomain();
  // Makes the entry object, resolves the method handles and calls "Start"; a failure of
  // "Start" reaches the caller and leaves the layer not started.
  void _Start();

  void _HandleUpdate(int32_t index, float deltaTime);
  void _HandleFixUpdate(int32_t index);

  // ---- state ------------------------------------------------------------------------------

  // The script domain, and the restored assembly and symbols it was loaded from (no symbols
  // in the release flavour). The domain is declared first so that it goes last.
  std::unique_ptr<LayerDomain> appdomain;
  std::optional<std::vector<uint8_t>> fs;
  std::optional<std::vector<uint8_t>> p;
  // The layer's entry object; until a layer is loaded, one whose every call fails naming the
  // method it stands for.
  std::unique_ptr<LayerEntry> _HFHotFixMgrObj;

  // The game layer is started / the pause state last forwarded to it.
  bool _isInited = false;
  bool _isPause = false;

  // The update screen (none when its component is gone).
  UpdateScreenPort* Screen() const { return _resDownLoadPanelScLife ? _resDownLoadPanelSc : nullptr; }
  UpdateScreenPort* _resDownLoadPanelSc = nullptr;

  // The request of the routine path in flight.
  std::shared_ptr<engine::WebRequest> _webRequest;

  // Loading steps: the layer's files read (_count), the layer's preloads (_count2), in all.
  int32_t _count = 0;
  int32_t _count2 = 0;
  int32_t _totalCount = 0;
  // The two files are being read on workers.
  bool _isRunning = false;

  // Where the two files and the manifest are read from (set when loading starts).
  std::string _assemblyLocation;
  std::string _symbolsLocation;
  std::string _manifestLocation;

  // True (with a warning) when loading has begun already: it runs once per host controller.
  bool _LoadingBegun() const;
  void _LoadFile(const std::string& assembly, const std::string& symbols);
  engine::Routine _LoadFileIe(std::string assembly, std::string symbols);
  // Schedules one file read on the worker pool; when the pool is full, tries again each frame.
  void _ScheduleRead(std::string location, std::shared_ptr<LayerFile> buffer, bool optional, std::function<void()> then);
  // The manifest of the read layer when it is signed by the publisher, covers the restored
  // assembly and is not older than what this device has loaded; else none, after the one
  // error line that says why.
  std::optional<LayerManifest> _CheckLayer(const LayerFile& assembly);
  // The restored symbols when the manifest covers them; else none, after one warning.
  std::optional<std::vector<uint8_t>> _CheckedSymbols(const LayerManifest& manifest, const LayerFile& symbols) const;
  // Keeps the version of the layer just loaded as the newest this device has loaded.
  static void _RecordLoadedVersion(const LayerVersion& version);
  // The stable and release flavours ship to users (IsRelease).
  bool _IsShippingFlavour() const { return mIsStableServerBuild || mIsOutReleaseBuild; }
  // A frame or step phase that failed: the first failure is logged, then at most one line a
  // second per phase, counting the failures held back in between.
  void _ReportPhaseFailure(int slot, const char* phase, const engine::ScriptError& failure);
  void _ReleaseLayer();

  engine::Handle<engine::Component> _resDownLoadPanelScLife;
  std::function<bool()> _pendingRead;  // a read the pool had no worker for yet; true once scheduled
  std::string _loadFailure;            // why the layer's assembly did not load, for the start failure
  static constexpr int kPhaseCount = 6;  // UpdateA, B, C, FixUpdateA, B, C
  std::vector<Common::LogThrottle> _phaseFailures;
  // The hooks wired into the main-thread helper; they go with this controller.
  std::unique_ptr<HelperHooks> _hooks;
};

}  // namespace Tavrel
