// The desktop's plugin against the real JVM: a stepped run gets the band's motion at the band's
// rate and the flags' events at their frames, and the plugin's "Finish" ends the run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "DesktopPlugin.h"
#include "TestSupport.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/plugin/JniBackend.h"
#include "engine/plugin/PluginMessages.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return TAVREL_JVM_LSAN_SUPPRESSIONS; }
extern "C" const char* __lsan_default_options() { return TAVREL_JVM_LSAN_OPTIONS; }
#endif

namespace {

using namespace engine::plugin;

struct Receiver : engine::Behaviour, PluginReceiver {
  std::vector<std::pair<long, std::string>> got;  // frame, callback
  long frame = 0;
  void OnPluginMessage(const std::string& method, const std::optional<std::string>& text) override { got.emplace_back(frame, method); }
};

TEST(DesktopPlugin, SteppedRunsGetTheMotionAtTheBandsRateAndTheEventsAtTheirFrames) {
  tavrel::test::EngineHarness harness;
  harness.Engine().AddSystem(std::make_unique<PluginDelivery>());
  auto* receiver = engine::GameObject::Create("HandleSDK")->AddComponent<Receiver>();
  Tavrel::RunnerFlags flags;
  flags.frames = 121;
  flags.pluginEventsAt = {{3, "OnBackPressed", ""}, {40, "AlarmCallback", "1"}};
  const std::string programDir = std::filesystem::path(TAVREL_HOST_BINARY).parent_path().string();
  const auto plugin = Tavrel::DesktopPlugin::Start(flags, programDir);
  ASSERT_TRUE(plugin);
  // The layer asks for the band's listener, as the sample game does; in a stepped run that
  // starts no pump of its own on the real clock (one payload every 200 ms): however long the
  // machine takes, only the frames decide what arrives.
  Plugin::FindClass("com.morvick.wear.HolmWearAndroid")->Call("addQeWearableListener");
  std::this_thread::sleep_for(std::chrono::milliseconds(450));
  // 2 s at 60 frames a second: 5 payloads a second, the first due at the start of frame 13.
  for (long k = 1; k <= 121; ++k) {
    receiver->frame = k;
    plugin->SteppedFrame(k, 1.0 / 60);
    plugin->BeforeFrame();
    harness.Engine().Step(1.0 / 60);
  }
  std::vector<long> motionFrames;
  std::vector<std::pair<long, std::string>> events;
  for (const auto& [frame, method] : receiver->got) {
    if (method == "QuendaAxisDataCallback") {
      motionFrames.push_back(frame);
    } else {
      events.emplace_back(frame, method);
    }
  }
  EXPECT_EQ(motionFrames, (std::vector<long>{13, 25, 37, 49, 61, 73, 85, 97, 109, 121}));
  EXPECT_EQ(events, (std::vector<std::pair<long, std::string>>{{3, "OnBackPressed"}, {40, "AlarmCallback"}}));
  EXPECT_FALSE(engine::Application::QuitRequested());
  // The app closes itself through the plugin: the run ends before its next frame.
  Plugin::FindClass("com.holm3d.player.HolmToAndroid")->Call("Finish");
  plugin->BeforeFrame();
  EXPECT_TRUE(engine::Application::QuitRequested());
}

}  // namespace
