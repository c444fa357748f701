// The host controller with the device bridge and the real JVM in one process with the script
// runtime (started first, as the runner does): the plugin's events and the band's motion travel
// Java → native → queue → main thread → bridge → game layer.
#include <gtest/gtest.h>


#include "HotFixTestSupport.h"
#include "TestSupport.h"
#include "device/HandleSDKTestCases.h"
#include "engine/Time.h"
#include "engine/plugin/JniBackend.h"
#include "engine/script/ScriptRuntime.h"

using namespace tavrel::hosttest;
using engine::plugin::Plugin;
using engine::plugin::PluginClass;
using engine::plugin::PluginMessages;
using Lines = std::vector<std::string>;
using tavrel::devicetest::MotionReading;
using tavrel::devicetest::ParseMotionReading;
using tavrel::devicetest::ReadMotionRecording;

namespace {

// The runtimes in the runner's order: the script runtime first, then the JVM.
void StartRuntimes() {
  // The script runtime is started at most once in the process, so later tests reuse the one that
  // is running.
  if (!engine::ScriptRuntime::Current()) engine::ScriptRuntime::Start({});
  // A static local is initialised on the first call alone; the tests of this process therefore
  // share one JVM.
  static auto jvm = engine::plugin::JniBackend::StartEmbedded({.classPath = TAVREL_PLUGIN_JAR});
  Plugin::SetBackend(jvm);
}

// Fixture that joins a host world to a bridge component and drives it through the plugin's
// simulator class. Tests call Start with the layer they need instead of relying on SetUp.
class HostWithBridge : public testing::Test {
 protected:
  void Start(const std::string& layer) {
    StartRuntimes();
    // Drops messages an earlier test may have left in the queue, so they cannot show up among this
    // test's calls.
    PluginMessages::Clear();
    simulator = Plugin::FindClass("tavrel.plugin.BandSimulator");
    simulator->Call("reset");
    // The layer has to be in the package folder before the host boots and goes on to load it.
    HostWorld::PlaceLayer(layer, w.PackageFolder());
    w.Boot();
    sdk = engine::GameObject::Create(Common::HandleSDK::kReceiverName)->AddComponent<Common::HandleSDK>();
    sdk->Format()->Init(w.Host());
    w.ContentIsCurrent();
    ASSERT_TRUE(w.StepUntilStarted());
    w.Step(2);
  }
  void TearDown() override {
    // simulator is null if Start did not get as far as finding the class. Motion stops before the
    // queue is cleared, so that the simulator adds nothing after the clear.
    if (simulator) simulator->Call("stopMotion");
    PluginMessages::Clear();
  }
  // The layer's calls since `mark`, without the frame and step phases.
  Lines CallsSince(size_t mark) const {
    Lines calls;
    // rfind with position 0 is a prefix test. Both prefixes are needed, since "FixUpdateA" does
    // not begin with "Update".
    for (const std::string& line : RecorderLines(log, mark))
      if (line.rfind("Update", 0) != 0 && line.rfind("FixUpdate", 0) != 0) calls.push_back(line);
    return calls;
  }
  void Emit(const std::string& callback, const std::string& text) {
    // The event is only queued by this call; the frame that follows delivers it on the main
    // thread, so callers can check the result at once.
    simulator->Call("emit", callback, text);
    w.Step(1);
  }

  // Declared before the world, so it is destroyed after it and still records what the world logs
  // while shutting down.
  tavrel::test::LogRecorder log;
  HostWorld w;
  std::unique_ptr<PluginClass> simulator;
  Common::HandleSDK* sdk = nullptr;
};

TEST_F(HostWithBridge, ThePluginsEventsReachTheLayerAsPausesAndCommands) {
  Start("Recorder");
  size_t mark = log.Entries().size();
  Emit("QuendaApplicationDidEnterBackgroundCallback", "");
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  Emit("QuendaApplicationCallStateCallback", "1");  // lost while paused
  Emit("QuendaApplicationDidBecomeActiveCallback", "");
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  Emit("QuendaApplicationCallStateCallback", "1");
  Emit("QuendaApplicationCallStateCallback", "0");
  // Device information adds no line to the expected calls below; the two alarm events produce the
  // same command pair as the call states 1 and 0.
  Emit("GetDeviceInfoCallback", "SAMSUNG;b;c;d;e");
  Emit("AlarmCallback", "1");
  Emit("AlarmCallback", "0");
  EXPECT_EQ(CallsSince(mark), (Lines{"OnApplicationPause True", "OnApplicationPause False", "HandleCMD TelePhone", "HandleCMD OffTellePhone",
                          "HandleCMD TelePhone", "HandleCMD OffTellePhone"}));
  // Motion goes through also while the layer is paused; a bad payload is one warning.
  mark = log.Entries().size();
  Emit("QuendaApplicationDidEnterBackgroundCallback", "");
  // This payload has no second sensor, so the last three of the six axis values reach the layer as
  // 0.
  Emit("QuendaAxisDataCallback", R"({"accel":[{"timestamp":5,"x":1.5,"y":-2,"z":0.25}]})");
  // A boolean where a number belongs rejects the reading: it gives the one warning counted below
  // and no ToAxisData line.
  Emit("QuendaAxisDataCallback", R"({"accel":[{"timestamp":6,"x":true}]})");
  Emit("QuendaApplicationDidBecomeActiveCallback", "");
  EXPECT_EQ(CallsSince(mark), (Lines{"OnApplicationPause True", "ToAxisData 5 1.5 -2 0.25 0 0 0", "OnApplicationPause False"}));
  EXPECT_EQ(log.Count(engine::LogType::Warning, "ToAxisData Error："), 1);
}

TEST_F(HostWithBridge, TheRecordingReachesTheLayerInOrderWithExactValues) {
  Start("MotionProbe");
  simulator->Call("setRecording", TAVREL_MOTION_RECORDING);
  simulator->Call("setReadingsPerPayload", 25);
  // 8 payloads of 25 readings make the 200 readings that are read from the file for comparison,
  // and the single frame below must deliver them all.
  simulator->Call("pumpMotion", 8);
  w.Step(1);
  const std::vector<MotionReading> want = ReadMotionRecording(TAVREL_MOTION_RECORDING, 200);
  std::vector<MotionReading> got;
  for (const auto& e : log.Entries())
    if (e.message.rfind("motion: ", 0) == 0) got.push_back(ParseMotionReading(e.message.c_str() + 8));
  // Stops here on a size mismatch, because the loop indexes both vectors with the same i.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    // Compares with exact equality, so a value rounded anywhere between Java and the layer fails.
    // The message gives the reading's index.
    ASSERT_EQ(got[i].t, want[i].t) << i;
    for (int k = 0; k < 6; ++k) ASSERT_EQ(got[i].v[k], want[i].v[k]) << i << " axis " << k;
  }
}

TEST_F(HostWithBridge, BothRuntimesTakeTheirNullChecksInHotLoops) {
  Start("MotionProbe");
  auto probe = Plugin::FindClass("tavrel.plugin.RuntimeProbe");
  const engine::ScriptMethod run = HotFixMgrTestAccess::Domain(*w.Host())->FindClass("HotFixDomain.NullChecks").FindMethod("Run", 1);
  // Alternates between the JVM and the script runtime three times in one process; each call must
  // return the count it was given.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(probe->CallStaticLong("nullChecks", {int32_t{200000}}), 200000);
    EXPECT_EQ(run.CallStatic<int32_t>(int32_t{20000}), 20000);
  }
}

}  // namespace
