#include "host/HostScenes.h"

#include "device/HandleSDK.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/StandaloneInputModule.h"
#include "engine/ui/RectTransform.h"
#include "host/HotFixMgr.h"
#include "host/StartObj.h"
#include "host/UpdateScreenScene.h"
#include "update/ResDownLoadPanel.h"
#include "services/MediaPlayerMgr.h"

namespace Tavrel {

namespace {

engine::GameObject* Child(engine::GameObject* parent, const char* name) {
  engine::GameObject* go = engine::GameObject::Create(name);
  go->GetTransform().SetParent(&parent->GetTransform(), false);
  return go;
}

void BuildStart(engine::Scene&) { engine::GameObject::Create("StartObj")->AddComponent<StartObj>(); }

void BuildMain(const HostSceneSettings& settings) {
  // The root canvas of the interface, drawn through the interface camera below the update
  // screen, with its backgrounds.
  engine::GameObject* pool = engine::GameObject::CreateWith<engine::RectTransform>(HotFixMgr::kCanvasObject);
  auto* poolCanvas = pool->AddComponent<engine::Canvas>();
  auto* scaler = pool->AddComponent<engine::CanvasScaler>();
  scaler->referenceResolution = {1920, 1080};
  pool->AddComponent<engine::GraphicRaycaster>();
  BuildObjectPoolBackgrounds(pool);
  // The update screen, hidden until the host controller shows it.
  engine::GameObject* panel = &BuildUpdateScreen()->GetGameObject();
  // Pointer and key input for the interface.
  engine::GameObject* events = engine::GameObject::Create("EventSystem");
  events->AddComponent<engine::EventSystem>();
  events->AddComponent<engine::StandaloneInputModule>();

  // Cameras, lights and the 3D and post-processing roots.
  engine::GameObject* parent3d = engine::GameObject::Create("3DParent");
  engine::GameObject* postprocess = engine::GameObject::Create("Postprocess");
  postprocess->SetActive(false);
  auto* camera3d = engine::GameObject::Create("3DCamera")->AddComponent<engine::Camera>();
  auto* roleCamera = engine::GameObject::Create("RoleCamera")->AddComponent<engine::Camera>();
  auto* uiCamera = engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>();
  uiCamera->orthographic = true;
  poolCanvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
  poolCanvas->worldCamera = uiCamera;
  auto* mainLight = engine::GameObject::Create("MainLight")->AddComponent<engine::Light>();
  auto* roleLight = engine::GameObject::Create("RoleLight")->AddComponent<engine::Light>();

  // The video registry, with the player the host and the game layer use.
  engine::GameObject* videos = engine::GameObject::Create("MediaPlayerMgr");
  Child(videos, MediaPlayerMgr::kPlayerChild);
  videos->AddComponent<MediaPlayerMgr>();

  // The host controller, with its warm-up video display as a child: a full-screen canvas of
  // its own, drawn over the interface while the game layer shows a video on it.
  engine::GameObject* host = engine::GameObject::Create("HotFixMgr");
  engine::GameObject* warmup = engine::GameObject::CreateWith<engine::RectTransform>(HotFixMgr::kWarmupVideoChild);
  warmup->GetTransform().SetParent(&host->GetTransform(), false);
  auto* warmupCanvas = warmup->AddComponent<engine::Canvas>();
  warmupCanvas->sortingOrder = 10;
  warmup->AddComponent<engine::CanvasScaler>()->referenceResolution = {1920, 1080};
  auto* mgr = host->AddComponent<HotFixMgr>();
  mgr->m3DParent = &parent3d->GetTransform();
  mgr->mPostprocess = &postprocess->GetTransform();
  mgr->m3DCamera = camera3d;
  mgr->mRoleCamera = roleCamera;
  mgr->mUICamera = uiCamera;
  mgr->mMainLight = mainLight;
  mgr->mRoleLight = roleLight;
  mgr->_resDownLoadPanel = panel;
  mgr->mIsLog = settings.mIsLog;
  mgr->mIsOutTestBuild = settings.mIsOutTestBuild;
  mgr->mIsStableServerBuild = settings.mIsStableServerBuild;
  mgr->mIsOutReleaseBuild = settings.mIsOutReleaseBuild;
  mgr->mBuildChannel = settings.mBuildChannel;
  mgr->PreloadCount = settings.PreloadCount;
  mgr->mAllowOlderLayer = settings.mAllowOlderLayer;

  // The bridge to the platform plugin, linked to the host controller for the band's motion.
  auto* bridge = engine::GameObject::Create(Common::HandleSDK::kReceiverName)->AddComponent<Common::HandleSDK>();
  bridge->mHotFixMgr = mgr;
}

}  // namespace

void RegisterHostScenes(const HostSceneSettings& settings) {
  engine::SceneManager::Register(HotFixMgr::kBootScene, BuildStart);
  engine::SceneManager::Register(StartObj::kMainScene, [settings](engine::Scene&) { BuildMain(settings); });
}

void BootHost() { engine::SceneManager::LoadSceneAsync(HotFixMgr::kBootScene, engine::LoadSceneMode::Single); }

}  // namespace Tavrel
