// The host controller's and the configuration's members as the game layer reaches them: what
// the layer sets is what the host reads (the content server moves with the server index, the
// post-processing command switches the layer's object), and bad arguments fail in the layer
// with a clear exception while the host's values stay as they were.
#include <gtest/gtest.h>

#include <string>

#include "HotFixTestSupport.h"
#include "TestSupport.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/script/ScriptClass.h"
#include "host/HotFixMgr.h"
#include "settings/AppConfig.h"
#include "settings/DeploymentSettings.h"

using namespace tavrel::hosttest;
using Common::AppConfig;
using Tavrel::HotFixMgr;

namespace {

// A host on `platform` whose started layer is the HostControl test layer; Call runs one of its
// entry methods and gives what it returned.
class LayerControl {
 public:
  explicit LayerControl(int platform = 0) : w(platform) {
    // Android and iOS read the layer from the local content folder, the desktop from the package.
    HostWorld::PlaceLayer("HostControl", platform == 0 ? w.PackageFolder() : w.DownloadFolder());
    w.Boot();
    w.ContentIsCurrent();
    started = w.StepUntilStarted();
  }
  template <class... A>
  std::string Call(const char* method, const A&... args) {
    const engine::ScriptObject& entry = HotFixMgrTestAccess::Entry(*w.Host());
    return entry.Class().FindMethod(method, int(sizeof...(A))).template Call<std::string>(entry, args...);
  }

  HostWorld w;
  bool started = false;
};

TEST(HostApiControl, AScriptedServerIndexMovesTheContentServerForEveryLaterRead) {
  LayerControl layer(/*platform=*/1);
  ASSERT_TRUE(layer.started);
  const Common::DeploymentSettings& settings = Common::DeploymentSettings::Current();
  ASSERT_NE(settings.publicContentServer, settings.internalTestServer);
  EXPECT_EQ(AppConfig::ResURL(), settings.internalTestServer) << "no flavour: the internal test server";
  struct Step {
    int32_t index;
    std::string server;
  };
  for (const Step& step : {Step{0, settings.publicContentServer}, Step{-1, settings.internalTestServer}, Step{2, settings.publicContentServer},
                           Step{7, settings.internalTestServer}}) {
    EXPECT_EQ(layer.Call("SetServerIndex", step.index), "ServerIndex=" + std::to_string(step.index));
    EXPECT_EQ(AppConfig::ServerIndex, step.index);
    EXPECT_EQ(AppConfig::ResURL(), step.server) << "after the layer set " << step.index;
    EXPECT_EQ(AppConfig::ResURL(), step.server) << "and on the read after that";
  }
  AppConfig::ServerIndex = 1;
  AppConfig::IsRelease = true;
  EXPECT_EQ(layer.Call("Config"), "ServerIndex=1 IsRelease=True BuildChannel=QuendaAndroid ShowVer=null IsGps=False secretKey=True")
      << "the layer reads what the host set";
  EXPECT_EQ(layer.Call("SetShowVer", std::string("2.3.1")), "2.3.1");
  EXPECT_EQ(AppConfig::ShowVer, "2.3.1");
  EXPECT_EQ(layer.Call("SetShowVer", std::string()), "null") << "an empty text is none";
}

TEST(HostApiControl, SceneReferencesTheLayerSetsAreTheOnesTheHostUses) {
  LayerControl layer;
  ASSERT_TRUE(layer.started);
  EXPECT_EQ(layer.Call("OwnPostprocess"), "LayerPostprocess same=True");
  engine::Transform* post = HotFixMgr::PostprocessTrans.Get();
  ASSERT_NE(post, nullptr);
  engine::GameObject* mine = &post->GetGameObject();
  ASSERT_EQ(mine->Name(), "LayerPostprocess");
  ASSERT_FALSE(mine->ActiveSelf());
  layer.w.Host()->ScriptToHostCmd("OnPostProcess");
  EXPECT_TRUE(mine->ActiveSelf()) << "the host's command switches the layer's object";
  EXPECT_FALSE(layer.w.Post()->ActiveSelf()) << "and leaves the scene's own one alone";

  EXPECT_EQ(layer.Call("ClearReferences"), "M3DParent=True MWarmupVideo=True");
  EXPECT_EQ(HotFixMgr::MWarmupVideo.Get(), nullptr);

  EXPECT_EQ(layer.Call("DropCollector"), "gone=True");
  EXPECT_FALSE(HotFixMgr::logCollector) << "the layer let the host's collector go";
  EXPECT_EQ(layer.Call("RestoreCollector"), "back=True");
  EXPECT_TRUE(HotFixMgr::logCollector) << "and set it back";
}

TEST(HostApiControl, BadArgumentsFailInTheLayerWithAClearExceptionAndChangeNothing) {
  LayerControl layer;
  ASSERT_TRUE(layer.started);
  engine::GameObject* cameraObject = engine::GameObject::Create("HeldCamera");
  HotFixMgr::M3DCamera = cameraObject->AddComponent<engine::Camera>();
  ASSERT_EQ(layer.Call("HoldCamera"), "HeldCamera");
  engine::GameObject::Destroy(cameraObject);
  layer.w.Step(1);
  AppConfig::ShowVer = "1.0";
  AppConfig::ResVer = "7";
  AppConfig::ServerIndex = 1;
  const std::string key = AppConfig::secretKey;
  engine::Transform* other = HotFixMgr::OtherTrans.Get();
  ASSERT_NE(other, nullptr);

  struct Case {
    const char* name;
    const char* exception;
    const char* message;
  };
  const Case cases[] = {
      {"version with a line break", "System.ArgumentException", "AppConfig.ShowVer: the text holds a line break or a NUL"},
      {"version with a NUL", "System.ArgumentException", "AppConfig.ResVer: the text holds a line break or a NUL"},
      {"huge version", "System.ArgumentOutOfRangeException", "AppConfig.InnerVer: a text of 1025 bytes is longer than the 1024 bytes allowed"},
      {"huge key", "System.ArgumentOutOfRangeException", "AppConfig.secretKey: a text of 4097 bytes"},
      {"destroyed camera", "System.ObjectDisposedException", "was destroyed"},
      {"light given a transform", "System.ArgumentException", "Light"},
      {"made-up reference", "System.ArgumentException", "987654321"},
      {"config from another thread", "System.InvalidOperationException", "Common.AppConfig.NativeSetServerIndex may be called from the main thread only"},
      {"scene reference from another thread", "System.InvalidOperationException", "Tavrel.HotFixMgr.NativeGetOtherTrans may be called from the main thread only"},
  };
  for (const Case& c : cases) {
    const std::string got = layer.Call("Try", std::string(c.name));
    EXPECT_EQ(got.rfind(std::string(c.exception) + ": ", 0), 0u) << c.name << ": " << got;
    EXPECT_NE(got.find(c.message), std::string::npos) << c.name << ": " << got;
  }
  EXPECT_EQ(AppConfig::ShowVer, "1.0");
  EXPECT_EQ(AppConfig::ResVer, "7");
  EXPECT_EQ(AppConfig::InnerVer, "");
  EXPECT_EQ(AppConfig::secretKey, key);
  EXPECT_EQ(AppConfig::ServerIndex, 1);
  EXPECT_EQ(HotFixMgr::MUICamera.Get(), nullptr);
  EXPECT_EQ(HotFixMgr::MainLight.Get(), nullptr);
  EXPECT_EQ(HotFixMgr::OtherTrans.Get(), other);
}

TEST(HostApiControl, PathsAndPlatformFollowTheRootsAndRandomIntegersStayInTheirRange) {
  for (int platform : {0, 1, 2}) {
    LayerControl layer(platform);
    ASSERT_TRUE(layer.started);
    const std::string data = engine::Application::PersistentDataPath();
    const std::string streaming = engine::Application::StreamingAssetsPath();
    EXPECT_EQ(layer.Call("Paths"), std::to_string(platform) + "|" + data + "|file://" + data + "|" + data + "/Android/|file://" + data +
                                       "/Android/|" + streaming + "|" + streaming + "/../../BuildData/InnerPackages/ab/");
    EXPECT_EQ(layer.Call("RandomInts", 3, 6, 200), "3,4,5") << "min inclusive, max exclusive";
    EXPECT_EQ(layer.Call("RandomInts", 4, 4, 5), "4") << "an empty range gives its start";
  }
}

}  // namespace
