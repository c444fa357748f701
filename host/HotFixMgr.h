// The host controller: one component in the main scene that fixes the build's configuration,
// sets up the shared services, shows the update screen and drops the boot scene; later it
// loads the game layer and forwards the engine's lifecycle and commands into it.
//
// Its start-up sequence lives in Awake (display and canvas) and Start (everything else), step
// by step in one place; services that arrive later join at their marked step.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "host/AppConfig.h"

namespace Tavrel {

class HotFixMgr : public engine::Behaviour {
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

  // Scene references shared with the game layer; filled once at start-up. A reference to an
  // object that was destroyed reads as empty.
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

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Drops the boot scene if it is still loaded; runs 0.5 s after the host starts.
  void _UnLoadScene();

  // Host-to-script command; also the main-thread helper's host-to-script hook. Dropped (not
  // queued) while the game layer is not started or is paused.
  void HandleCMD(const std::string& cmd);
  // Script-to-host command: "OnPostProcess" shows the post-processing object, "OffPostProcess"
  // hides it; any other text is ignored (compared exactly).
  void ScriptToHostCmd(const std::string& cmd);

  // The game layer is started / the pause state last forwarded to it.
  bool _isInited = false;
  bool _isPause = false;

  // The loading phase's number of steps (set when loading starts).
  int32_t _totalCount = 0;

  // The build flavour rules: a later flavour overrides an earlier one.
  static void ApplyBuildFlavour(bool outTest, bool stableServer, bool outRelease);
};

}  // namespace Tavrel
