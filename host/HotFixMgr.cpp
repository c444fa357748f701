#include "host/HotFixMgr.h"

#include <string>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/CanvasScaler.h"
#include "scheduling/CoroutineHelper.h"
#include "util/UtilityScript.h"


namespace Tavrel {

using engine::Debug;

void HotFixMgr::ApplyBuildFlavour(bool outTest, bool stableServer, bool outRelease) {
  if (outTest) {
    Common::AppConfig::ServerIndex = 0;
    Common::AppConfig::IsRelease = false;
  }
  if (stableServer) {
    Common::AppConfig::ServerIndex = 1;
    Common::AppConfig::IsRelease = true;
  }
  if (outRelease) {
    Common::AppConfig::ServerIndex = 2;
    Common::AppConfig::IsRelease = true;
  }
}

// The host controller is created: the display and the root canvas.
void HotFixMgr::Awake() {
  // 1. Keep the screen on while the app runs.
  engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
  // 2. Target frame rate.
  Common::UtilityScript::FixedFrameRate();
  // 3. The root canvas follows the width on screens narrower than 16:9, else the height.
  engine::GameObject* pool = engine::GameObject::Find(kCanvasObject);
  if (!pool) throw std::runtime_error(std::string("scene contract: no scene object \"") + kCanvasObject + "\"");
  auto* scaler = pool->GetComponent<engine::CanvasScaler>();
  if (!scaler) throw std::runtime_error(std::string("scene contract: \"") + kCanvasObject + "\" has no canvas scaler");
  const float aspect = static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height());
  scaler->SetMatchWidthOrHeight(aspect < kWideAspect ? 0.0f : 1.0f);
}

// The host controller starts: configuration, services, update screen, then the boot scene goes.
void HotFixMgr::Start() {
  // 1. Build flavour.
  ApplyBuildFlavour(mIsOutTestBuild, mIsStableServerBuild, mIsOutReleaseBuild);
  // 2. Edition.
  Common::AppConfig::SetBuildChannel(mBuildChannel);
  // 3. Scene references for the game layer.
  M3DParent = m3DParent;
  M3DCamera = m3DCamera;
  MRoleCamera = mRoleCamera;
  MUICamera = mUICamera;
  MainLight = mMainLight;
  RoleLight = mRoleLight;
  PostprocessTrans = mPostprocess;
  // 4. The warm-up video display, if the scene has one.
  MWarmupVideo = GetTransform().Find(kWarmupVideoChild);
  // 5. The parent of objects the game layer creates.
  engine::GameObject* other = engine::GameObject::Create(kOtherTransName);
  other->GetTransform().SetParent(&GetTransform(), false);
  OtherTrans = &other->GetTransform();
  // 6. The main-thread helper (it adds the worker pool), with the host-to-script command hook.
  auto* helper = GetGameObject().AddComponent<Common::CoroutineHelper>();
  helper->_handleCMD = [this](const std::string& cmd) { HandleCMD(cmd); };
  // 7. Logging switch.
  Common::AppConfig::IsLog = mIsLog;
  // 8. The log collector (joins with log collection).
  // 9. The update screen, shown with the warm-up video and the loading entry (joins with the update screen).
  // 10. The close action for the game layer (joins with the update screen).
  // 11. The warm-up video's events (joins with video playback).
  // 12. The script-to-host commands reach this controller only.
  Common::CoroutineHelper::ScriptToHostQueueEvent.RemoveAllListeners();
  Common::CoroutineHelper::ScriptToHostQueueEvent.AddListener([this](const std::string& cmd) { ScriptToHostCmd(cmd); });
  // 13. The boot scene goes half a second later, whatever the update check is doing.
  Invoke([this] { _UnLoadScene(); }, kUnloadBootDelaySeconds);
}

void HotFixMgr::_UnLoadScene() {
  if (engine::SceneManager::GetSceneByName(kBootScene)) engine::SceneManager::UnloadSceneAsync(kBootScene);
}

void HotFixMgr::HandleCMD(const std::string& cmd) {
  if (!_isInited || _isPause) return;
  // The call into the game layer joins with the script domain.
  (void)cmd;
}

void HotFixMgr::ScriptToHostCmd(const std::string& cmd) {
  engine::Transform* post = PostprocessTrans.Get();
  if (!post) return;
  if (cmd == "OnPostProcess") {
    post->GetGameObject().SetActive(true);
  } else if (cmd == "OffPostProcess") {
    post->GetGameObject().SetActive(false);
  }
}

void HotFixMgr::OnDestroy() {
  // Lifecycle forwarding and the script domain's release join here.
}

}  // namespace Tavrel
