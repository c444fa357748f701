// The host's start-up: scenes, display, build flavour, scene references, boot-scene unload.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/script/ScriptHost.h"
#include "engine/ui/CanvasScaler.h"
#include "host/HostScenes.h"
#include "host/HostSettings.h"
#include "host/HotFixMgr.h"
#include "scheduling/CoroutineHelper.h"
#include "scheduling/ThreadMgr.h"
#include "settings/AppConfig.h"
#include "settings/DeploymentSettings.h"

using namespace engine;
using Common::AppConfig;
using Tavrel::HotFixMgr;
using tavrel::test::EngineHarness;

namespace {

// Every option other than the screen size keeps its default.
EngineOptions ScreenOf(int w, int h) {
  EngineOptions o;
  o.screenWidth = w;
  o.screenHeight = h;
  return o;
}

// The configuration is process-wide static state, so a test that skips this would start with
// whatever flavour, log switch or channel an earlier test left behind.
void ResetConfig() {
  Tavrel::ApplyDeploymentSettings(Common::DeploymentSettings::Load(TAVREL_SOURCE_DIR "/config/tavrel.toml"));
  AppConfig::Reset();
}

// Boots the host as the program does and steps until the main scene has started.
void Boot(EngineHarness& h, const Tavrel::HostSceneSettings& settings = {}) {
  // The scenes have to be registered with their settings before the boot asks for them. Three
  // frames cover the boot scene, the main scene and one more, and at 1/60 s they add up to 0.05 s,
  // well short of the 0.5 s unload delay, so the boot scene is still loaded on return.
  ResetConfig();
  Tavrel::RegisterHostScenes(settings);
  Tavrel::BootHost();
  h.StepFrames(3, 1.0 / 60);
}

}  // namespace

// Covers all eight flag combinations but one, stable with release. Where flags overlap the later
// flavour decides: test plus stable gives index 1, and adding release gives 2. The test flavour
// alone sets index 0 and leaves IsRelease false.
TEST(HostStartUp, BuildFlavourTable) {
  const struct {
    bool test, stable, release;
    int serverIndex;
    bool isRelease;
  } cases[] = {
      {false, false, false, -1, false}, {true, false, false, 0, false}, {false, true, false, 1, true},
      {false, false, true, 2, true},    {true, false, true, 2, true},   {true, true, false, 1, true},
      {true, true, true, 2, true},
  };
  for (const auto& c : cases) {
    // Each row starts from the same seed, so a value left by the previous row cannot pass for a
    // result. The row without flags expects -1, meaning the seeded index stays untouched.
    AppConfig::ServerIndex = -1;
    AppConfig::IsRelease = false;
    HotFixMgr::ApplyBuildFlavour(c.test, c.stable, c.release);
    EXPECT_EQ(AppConfig::ServerIndex, c.serverIndex) << c.test << c.stable << c.release;
    EXPECT_EQ(AppConfig::IsRelease, c.isRelease) << c.test << c.stable << c.release;
  }
}

// The sizes probe the 16:9 limit from both sides: 1920/1080 sits on it and matches the height,
// while 1919/1080 is about 1.7769 and does not. Portrait 1080x1920 is about 0.56 and also gives 0.
TEST(HostStartUp, CanvasMatchFollowsTheAspectRatio) {
  const struct {
    int w, h;
    float match;
  } cases[] = {{1920, 1080, 1.0f}, {1600, 1200, 0.0f}, {2560, 1080, 1.0f}, {1919, 1080, 0.0f}, {1080, 1920, 0.0f}};
  for (const auto& c : cases) {
    // The screen size is an engine option given at construction, so each size needs its own engine
    // and a full boot.
    EngineHarness h(ScreenOf(c.w, c.h));
    Boot(h);
    // The update screen hides the pool until it is first fitted.
    GameObject* pool = nullptr;
    // Walking the scene's root objects reaches the pool even while it is inactive.
    for (GameObject* root : SceneManager::GetSceneByName("QuendaWearTV")->RootObjects())
      if (root->Name() == HotFixMgr::kCanvasObject) pool = root;
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetComponent<CanvasScaler>()->MatchWidthOrHeight(), c.match) << c.w << "x" << c.h;
  }
}

TEST(HostStartUp, ConfiguresTheAppAndPublishesSceneReferences) {
  EngineHarness h;
  Tavrel::HostSceneSettings settings;
  // Release with no other flavour is the table row that yields server index 2 and IsRelease true,
  // both expected below.
  settings.mIsOutReleaseBuild = true;
  settings.mIsLog = true;
  settings.mBuildChannel = Common::BuildChannel::QuendaAndroidTV;
  Boot(h, settings);
  EXPECT_EQ(Application::TargetFrameRate(), 200);
  EXPECT_EQ(engine::Screen::SleepTimeout(), engine::Screen::kNeverSleep);
  EXPECT_EQ(AppConfig::ServerIndex, 2);
  EXPECT_TRUE(AppConfig::IsRelease);
  EXPECT_TRUE(AppConfig::IsLog);
  EXPECT_EQ(AppConfig::BuildChannel(), Common::BuildChannel::QuendaAndroidTV);

  GameObject* host = GameObject::Find("HotFixMgr");
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(HotFixMgr::OtherTrans);
  EXPECT_EQ(HotFixMgr::OtherTrans->GetGameObject().Name(), "OtherTrans");
  EXPECT_EQ(HotFixMgr::OtherTrans->Parent(), &host->GetTransform());
  ASSERT_TRUE(HotFixMgr::MWarmupVideo);
  EXPECT_EQ(HotFixMgr::MWarmupVideo->GetGameObject().Name(), "WarmupVideo");
  EXPECT_TRUE(HotFixMgr::M3DCamera);
  EXPECT_TRUE(HotFixMgr::MUICamera);
  EXPECT_TRUE(HotFixMgr::MainLight);
  EXPECT_TRUE(HotFixMgr::PostprocessTrans);
  EXPECT_FALSE(HotFixMgr::UIRootTrans) << "the game layer sets the UI root, never the host";
}

TEST(HostStartUp, BootSceneGoesHalfASecondAfterTheHostStarts) {
  EngineHarness h;
  // The steps of Boot are repeated here without its frames, because this test has to look at the
  // scenes between single frames of 0.1 s.
  ResetConfig();
  Tavrel::RegisterHostScenes({});
  Tavrel::BootHost();
  h.Engine().Step(0.1);  // frame 1: the boot scene loads; its loader asks for the main scene
  ASSERT_NE(SceneManager::GetSceneByName("Start"), nullptr);
  h.Engine().Step(0.1);  // frame 2: the main scene loads and the host starts (time 0.2)
  ASSERT_NE(SceneManager::GetSceneByName("QuendaWearTV"), nullptr);
  // The host started at 0.2 s, so five steps of 0.1 s reach the 0.7 s at which the delay ends.
  h.StepFrames(5, 0.1);  // time 0.7: 0.5 s after the start, the unload is asked
  EXPECT_NE(SceneManager::GetSceneByName("Start"), nullptr);
  h.StepFrames(1, 0.1);  // ...and done at the next frame's start
  EXPECT_EQ(SceneManager::GetSceneByName("Start"), nullptr);
  EXPECT_NE(GameObject::Find("HotFixMgr"), nullptr) << "the main scene stays";
}

TEST(HostStartUp, MissingCanvasIsASceneContractError) {
  EngineHarness h;
  tavrel::test::LogRecorder log;
  // This scene holds the host controller and nothing else, so the canvas lookup at start-up finds
  // no "ObjectPool".
  SceneManager::Register("Broken", [](Scene&) { GameObject::Create("HotFixMgr")->AddComponent<HotFixMgr>(); });
  SceneManager::LoadSceneAsync("Broken");
  h.StepFrames(2, 0.02);
  // A count of exactly one after two frames also shows that the error is not repeated each frame.
  EXPECT_EQ(log.Count(LogType::Error, "scene contract: no scene object \"ObjectPool\""), 1);
}

TEST(HostStartUp, SetsUpTheMainThreadHelperAndTheCommandChannel) {
  EngineHarness h;
  Boot(h);
  GameObject* host = GameObject::Find("HotFixMgr");
  ASSERT_NE(Common::CoroutineHelper::Instance(), nullptr);
  EXPECT_EQ(&Common::CoroutineHelper::Instance()->GetGameObject(), host);
  EXPECT_NE(host->GetComponent<Common::ThreadMgr>(), nullptr) << "the helper brings the worker pool";
  EXPECT_EQ(Common::CoroutineHelper::ScriptToHostQueueEvent.ListenerCount(), 1u);

  GameObject& post = HotFixMgr::PostprocessTrans->GetGameObject();
  EXPECT_FALSE(post.ActiveSelf());
  // One command a frame, compared exactly.
  for (const char* cmd : {"OnPostProcess ", "onpostprocess", "OnPostProcess"}) Common::CoroutineHelper::ScriptToHostQueue.push(cmd);
  // Three commands are queued and one is taken per frame, so these two frames use up the
  // trailing-space and lower-case variants; the exact text is left for the third.
  h.StepFrames(2, 1.0 / 60);
  EXPECT_FALSE(post.ActiveSelf()) << "near misses are ignored";
  h.StepFrames(1, 1.0 / 60);
  EXPECT_TRUE(post.ActiveSelf());
  Common::CoroutineHelper::ScriptToHostQueue.push("OffPostProcess");
  h.StepFrames(1, 1.0 / 60);
  EXPECT_FALSE(post.ActiveSelf());
}

TEST(HostStartUp, TheHooksIntoTheHelperGoWithTheHostController) {
  EngineHarness h;
  Boot(h);
  GameObject* host = GameObject::Find("HotFixMgr");
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(Common::CoroutineHelper::HandleAc) << "the close action is set at start-up";
  EXPECT_TRUE(engine::ScriptHost::Hooks().handleAc) << "and the layer's way to it";

  // Immediate destruction lets the checks follow without stepping a frame. The helper's action and
  // the script host's slots are static, so they would outlive the controller if it did not clear
  // them.
  GameObject::DestroyImmediate(host);
  EXPECT_FALSE(Common::CoroutineHelper::HandleAc);
  EXPECT_EQ(Common::CoroutineHelper::ScriptToHostQueueEvent.ListenerCount(), 0u);
  const engine::ScriptHostHooks& slots = engine::ScriptHost::Hooks();
  // Joining the slots with "or" makes the check fail if even one of the five is still set.
  EXPECT_FALSE(slots.handleAc || slots.preLoadP || slots.addPreLoadFile || slots.enqueueScriptToHost || slots.scriptToHostCount);
}

TEST(HostStartUp, AFlagFileThatCannotBeWrittenIsLoggedAndTheAppGoesOn) {
  tavrel::test::TempDir dir;
  // A regular file stands where a folder is needed, so the data root cannot be created below it
  // and the write fails without relying on file permissions.
  dir.Write("blocker", "a file where the data root's parent folder should be");
  EngineOptions options;
  options.persistentDataPath = (dir.Path() / "blocker" / "data").string();
  Engine e(options);
  struct Writer : Behaviour {
    int frames = 0;
    void Update() override {
      // Counted before the call that fails, so the counter shows how often Update was entered, not
      // how often it succeeded.
      ++frames;
      AppConfig::SetIsFirstStart(true);
    }
  };
  tavrel::test::LogRecorder log;
  auto* writer = GameObject::Create("Consent")->AddComponent<Writer>();
  for (int i = 0; i < 3; ++i) e.Step(0.02);
  // Three entries and three errors in three frames show that a failing Update is logged and still
  // called again in the next frame.
  EXPECT_EQ(writer->frames, 3);
  EXPECT_EQ(log.Count(LogType::Error, "Update of \"Consent\" failed: cannot write the flag file"), 3);
  EXPECT_FALSE(AppConfig::IsFirstStart());
}

TEST(HostStartUp, TheLogCollectorIsMadeOnceAndFollowsTheLogSwitch) {
  // The collector is held by a static pointer that survives engines, so one left by an earlier
  // test would be kept and this boot would not make its own.
  HotFixMgr::logCollector.reset();
  std::shared_ptr<Tavrel::LogCollector> first;
  {
    EngineHarness h;
    Tavrel::HostSceneSettings settings;
    settings.mIsLog = true;
    Boot(h, settings);
    first = HotFixMgr::logCollector;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->filePath(), (h.Persistent().Path() / "MK_log.txt").string());
    Debug::LogWarning("after start-up");
    // The file is read while the collector is still alive, so the entry has to reach the disk
    // without waiting for it to close.
    EXPECT_NE(tavrel::test::ReadFile(first->filePath()).find("Warning: after start-up\n\n"), std::string::npos);
  }
  {
    EngineHarness again;  // a second host controller in the same process keeps the collector
    // This boot uses default settings with the log switch off, yet the existing collector is kept,
    // not replaced.
    Boot(again);
    EXPECT_EQ(HotFixMgr::logCollector, first);
  }
  // Both the static pointer and the local copy must let go before the old collector is destroyed
  // and the next boot can make a new one.
  HotFixMgr::logCollector.reset();
  first.reset();
  EngineHarness quiet;
  Boot(quiet);  // log switch off: a passive collector
  ASSERT_TRUE(HotFixMgr::logCollector);
  EXPECT_TRUE(HotFixMgr::logCollector->filePath().empty());
  EXPECT_FALSE(std::filesystem::exists(quiet.Persistent().Path() / "MK_log.txt"));
  // Leaves no collector behind for tests that run later in this process.
  HotFixMgr::logCollector.reset();
}
