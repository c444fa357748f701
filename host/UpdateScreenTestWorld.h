// The update screen as the main scene has it, without the host controller: the interface pool,
// the screen with its popups, an event system and the main-thread helper with its downloader,
// on an engine of a given screen size and platform code; and clicks through the pointer on
// the drawn buttons. Header only; included by the screens' tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "FaultServer.h"
#include "TestSupport.h"
#include "content/ContentTree.h"
#include "engine/src/web/WebTestContent.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StandaloneInputModule.h"
#include "engine/ui/UISystem.h"
#include "engine/web/CurlTransport.h"
#include "host/HostSettings.h"
#include "host/UpdateScreenScene.h"
#include "scheduling/CoroutineHelper.h"
#include "settings/AppConfig.h"
#include "settings/DeploymentSettings.h"
#include "update/DownLoadHelper.h"
#include "update/ResDownLoadPanel.h"

namespace tavrel::screentest {

constexpr double kFrame = 1.0 / 60;

inline engine::EngineOptions Options(int platform, int width, int height) {
  engine::EngineOptions o;
  o.platform = platform;
  o.screenWidth = width;
  o.screenHeight = height;
  return o;
}

class ScreenWorld {
 public:
  // `contentServer`: the base URL both content servers name (empty: the shipped settings').
  ScreenWorld(int platform, int width, int height, bool consented, const std::string& contentServer = {})
      : harness(Options(platform, width, height)) {
    engine::web::InstallCurlTransport();
    Common::DeploymentSettings settings = Common::DeploymentSettings::Load(TAVREL_SOURCE_DIR "/config/tavrel.toml");
    if (!contentServer.empty()) settings.publicContentServer = settings.internalTestServer = contentServer;
    Tavrel::ApplyDeploymentSettings(std::move(settings));
    Common::AppConfig::Reset();
    Common::AppConfig::IsRelease = false;
    if (consented) {
      Common::AppConfig::SetIsFirstStart(true);
      Common::AppConfig::SetIsAgreeToPrivacy(true);
    }
    helper = engine::GameObject::Create("Helpers")->AddComponent<Common::CoroutineHelper>();
    Common::DownLoadHelper::AttachTo(*helper);
    pool = engine::GameObject::CreateWith<engine::RectTransform>("ObjectPool");
    pool->AddComponent<engine::CanvasScaler>()->referenceResolution = {1920, 1080};
    Tavrel::BuildObjectPoolBackgrounds(pool);
    engine::GameObject* events = engine::GameObject::Create("EventSystem");
    events->AddComponent<engine::EventSystem>();
    events->AddComponent<engine::StandaloneInputModule>();
    screen = Tavrel::BuildUpdateScreen();
  }
  ~ScreenWorld() { Common::AppConfig::IsRelease = false; }

  // Shows the screen, as the host controller does, and steps past its quarter-second start.
  void ShowAndStart() {
    screen->GetGameObject().SetActive(true);
    Step(20);
  }
  void Step(int frames) { harness.StepFrames(frames, kFrame); }

  engine::GameObject* Find(const std::string& path) const {
    engine::Transform* t = screen->GetTransform().Find(path);
    return t ? &t->GetGameObject() : nullptr;
  }
  bool Shown(const std::string& path) const {
    engine::GameObject* go = Find(path);
    return go && go->ActiveInHierarchy();
  }
  // A press and release in the middle of the drawn object at `path` under the screen, then a
  // few frames for what it starts.
  void Click(const std::string& path) {
    engine::GameObject* go = Find(path);
    ASSERT_NE(go, nullptr) << path;
    ASSERT_TRUE(go->ActiveInHierarchy()) << path << " is not shown";
    const auto corners = static_cast<engine::RectTransform&>(go->GetTransform()).GetWorldCorners();
    engine::InputSource& input = engine::UISystem::Get().Input();
    input.MoveMouse({(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f});
    Step(1);
    input.PressMouse(0);
    Step(1);
    input.ReleaseMouse(0);
    Step(3);
  }

  test::EngineHarness harness;
  Common::CoroutineHelper* helper = nullptr;
  engine::GameObject* pool = nullptr;
  Tavrel::ResDownLoadPanel* screen = nullptr;
};

// A content server whose files stop part-way: the sample files given (relative path -> bytes)
// published as version 1 for a platform folder ("Android", "IOS"), every version file answered whole, every content file
// held after `heldFraction` of its bytes until Release(), so a download stands still mid-way.
class HeldContentServer {
 public:
  HeldContentServer(const std::map<std::string, std::string>& files, double heldFraction, const std::string& platform = "Android") {
    namespace fs = std::filesystem;
    for (const auto& [path, bytes] : files) content.Write(path, bytes);
    Tavrel::ContentTree::PublishStandard(content.Path(), tree.Path(), platform, {.dateVer = "20261224", .resVer = "1", .innerVer = "7", .showVer = "1.0.2"});
    for (const auto& entry : fs::recursive_directory_iterator(tree.Path())) {
      if (!entry.is_regular_file()) continue;
      const std::string relative = fs::relative(entry.path(), tree.Path()).generic_string();
      const std::string body = test::ReadFile(entry.path());
      test::FaultServer::Route route{.body = body};
      if (files.count(relative.substr(relative.find("/Data/") + 6)) > 0) {
        route.mode = test::FaultServer::Mode::Hold;
        route.cutAt = static_cast<size_t>(static_cast<double>(body.size()) * heldFraction);
      }
      server.SetRoute("/" + relative, route);
    }
  }
  std::string Base() const {
    std::string url = server.Url("");
    if (!url.empty() && url.back() == '/') url.pop_back();
    return url;
  }
  // The packed version file of an app built for the same version, in the streaming root.
  static void PackInner(const test::EngineHarness& harness) {
    harness.Streaming().Write("InnerVersion.txt",
                              Tavrel::ContentTree::InnerVersionText({.dateVer = "20261224", .resVer = "1", .innerVer = "7", .showVer = "1.0.0"}));
  }

  test::TempDir content, tree;
  test::FaultServer server;
};

}  // namespace tavrel::screentest
