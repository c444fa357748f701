// The bridge against the real JVM running the project's plugin classes: every call reaches its
// Java method with its exact arguments (the Java side records what it gets), every callback
// travels Java → native → queue → main thread → action, and the band simulator's motion
// reaches the converter in order with the recording's values.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "HandleSDKTestCases.h"
#include "engine/plugin/JniBackend.h"

#if defined(__SANITIZE_ADDRESS__)
// The leak checker's runtime finds both hooks by their unmangled names, hence the C linkage. Their
// texts are macros, so the suppressions and options are set where the build defines them.
extern "C" const char* __lsan_default_suppressions() { return TAVREL_JVM_LSAN_SUPPRESSIONS; }
extern "C" const char* __lsan_default_options() { return TAVREL_JVM_LSAN_OPTIONS; }
#endif

namespace tavrel::devicetest {
namespace {

using engine::LogType;
using engine::plugin::JniBackend;
using engine::plugin::Plugin;
using engine::plugin::PluginClass;
using engine::plugin::PluginError;
using engine::plugin::PluginMessages;
using Strings = std::vector<std::string>;

// The static local starts the JVM at the first call and hands the same one to each later test,
// because a process cannot start a second JVM after the first. Java state therefore outlives a
// test, which is why SetUp resets the simulator and empties the call log.
std::shared_ptr<JniBackend> Jvm() {
  static std::shared_ptr<JniBackend> jvm = JniBackend::StartEmbedded({.classPath = TAVREL_PLUGIN_JAR});
  return jvm;
}

// Empty text gives an empty list and a newline at the end adds no empty entry, so a call log with
// nothing in it compares equal to an empty list.
Strings Lines(const std::string& text) {
  Strings out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

using Sample = MotionReading;

// Takes the converter's place at the end of the motion path and keeps the readings in their order
// of arrival, so a test can compare them index by index with the recording.
struct RecordingTarget : Common::AxisDataTarget {
  std::vector<Sample> samples;
  void ToAxisData(int64_t t, float ax, float ay, float az, float gx, float gy, float gz) override {
    samples.push_back({t, {ax, ay, az, gx, gy, gz}});
  }
};

// Each test has a new scene on the shared JVM. What the simulator emits waits in the message queue
// until Step runs a frame, and Drain shows what the bridge has called since the previous Drain.
class HandleSDKJvm : public ::testing::Test {
 protected:
  void SetUp() override {
    // The queue is static: a message left by an earlier test would otherwise be delivered to this
    // scene's bridge.
    PluginMessages::Clear();
    Plugin::SetBackend(Jvm());
    callLog = Plugin::FindClass("tavrel.plugin.CallLog");
    simulator = Plugin::FindClass("tavrel.plugin.BandSimulator");
    simulator->Call("reset");
    scene = std::make_unique<BridgeScene>();
    scene->sdk->GetGameObject().GetComponent<Common::DeviceDataFormat>()->Init(&target);
    // Emptied before the first frame, so that the log then holds just the calls of that frame.
    // StartUpReachesTheJavaClasses reads exactly those.
    Drain();
    Step();
  }
  // The stream is stopped first, since it posts from a thread of its own, and the queue is cleared
  // last, so that nothing posted up to then reaches the next test.
  void TearDown() override {
    simulator->Call("stopMotion");
    scene.reset();
    PluginMessages::Clear();
  }
  void Step(double seconds = 0.02) { scene->harness.Engine().Step(seconds); }
  Strings Drain() { return Lines(callLog->CallStaticText("drain", {}).value_or("")); }
  // Sixty steps of 0.02 s make 1.2 s of engine time, past the one second after which the bridge
  // adds its listener and registers the service. The calls and messages of that start are then
  // thrown away.
  void InitBand() {
    sdk().InitQuendaSDK("");
    for (int i = 0; i < 60; ++i) Step();
    Drain();
    PluginMessages::Clear();
  }
  // Steps frames until `done` holds, for at most ten seconds of real time.
  template <class Done>
  bool StepUntil(Done done) {
    // The limit is in real time because the Java thread runs in real time. The condition is tested
    // before the limit, so one that already holds returns at once without a step.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Step();
    }
    return true;
  }
  HandleSDK& sdk() { return *scene->sdk; }

  std::unique_ptr<PluginClass> callLog, simulator;
  std::unique_ptr<BridgeScene> scene;
  RecordingTarget target;
};

TEST_F(HandleSDKJvm, StartUpReachesTheJavaClasses) {
  // The Java log writes the long credential by its length, where the recording fake writes it in
  // full.
  EXPECT_EQ(Drain(), (Strings{kHost + "Init(String \"HandleSDK\")",
                              kLogin + "init(String \"HandleSDK\", String \"<312 characters>\", String \"boxing\")"}));
  sdk().InitQuendaSDK("");
  const Strings first = Drain();
  EXPECT_EQ(first, Strings{kWear + "init(String \"HandleSDK\", int 810, boolean false)"});
  // 52 steps of 0.02 s are 1.04 s, just past the one second delay.
  for (int i = 0; i < 52; ++i) Step();
  // The service answers "connected", which adds the listener again.
  EXPECT_EQ(Drain(), (Strings{kWear + "addQeWearableListener()", kWear + "registerQuendaService()", kWear + "addQeWearableListener()"}));
  EXPECT_TRUE(HandleSDK::QuendaHealthAPPIsExist);
}

TEST_F(HandleSDKJvm, EveryOperationReachesItsJavaMethodWithItsArguments) {
  InitBand();
  for (const OperationCase& c : OperationCases()) {
    c.run(sdk());
    EXPECT_EQ(Drain(), c.calls) << c.name;
  }
}

TEST_F(HandleSDKJvm, EveryCallbackRowTravelsFromJavaToItsAction) {
  InitBand();
  scene->FillSlots();
  for (const CallbackCase& c : CallbackCases()) {
    // Counted beforehand because a line may already be in the log: the simulator's "connected"
    // answer during InitBand wrote the same line as the QuendaServiceCallback row.
    const int before = c.logLine.empty() ? 0 : scene->log.Count(LogType::Log, c.logLine);
    // A row with a null text is sent as empty text here. Its action still runs, since those
    // callbacks do not read their text.
    simulator->Call("emit", c.callback, c.text.value_or(""));
    Step();
    EXPECT_EQ(scene->TakeActions(), c.actions) << c.callback;
    if (!c.logLine.empty()) EXPECT_EQ(scene->log.Count(LogType::Log, c.logLine), before + 1) << c.callback;
  }
  EXPECT_EQ(scene->log.Count(LogType::Warning), 0);
}

TEST_F(HandleSDKJvm, TheSimulatorAnswersTheBandOperations) {
  InitBand();
  scene->FillSlots();
  // The null callbacks leave the recording actions of FillSlots in place, so the answers show up
  // in the scene's list.
  sdk().GetQuendaBattery(true, nullptr);
  sdk().GetQuendaDeviceInfo(true, nullptr);
  sdk().GetQuendaDeviceModel(true, nullptr);
  sdk().QuendaStartGame(true, 42, nullptr);
  sdk().GetDeviceInfo();
  Step();
  EXPECT_EQ(scene->TakeActions(), (Strings{"battery=80", "deviceinfo=Sim Band,QB-1,SIM-0001", "model=0", R"(start={"code":0,"courseId":42})"}));
  // GetDeviceInfo takes no callback; its answer ends in this static record, in lower case.
  EXPECT_EQ(HandleSDK::mAndroidDeviceInfo.MANUFACTURER, "quenda");
  // Health figures tick once a second during the workout.
  ASSERT_TRUE(StepUntil([&] { return !scene->actions.empty(); }));
  // A search from position 0 backwards can match only at the start, so this tests the prefix and
  // leaves the figures open.
  EXPECT_EQ(scene->actions.front().rfind("health=", 0), 0u) << scene->actions.front();
}

TEST_F(HandleSDKJvm, JavaExceptionsBecomeTheCallsFailureAndNothingStaysPending) {
  try {
    simulator->Call("setRecording", "/nonexistent/recording.csv");
    FAIL() << "no failure";
  } catch (const PluginError& e) {
    EXPECT_NE(std::string(e.what()).find("NoSuchFileException"), std::string::npos) << e.what();
  }
  // JNI forbids most calls while an exception is pending, so this row of failures on one thread
  // also shows that each one was cleared before the next call.
  EXPECT_THROW(simulator->Call("noSuchMethod", 1), PluginError);
  EXPECT_THROW(simulator->Call("emit", 1, 2), PluginError);  // wrong argument types
  EXPECT_THROW(Plugin::FindClass("com.nowhere.Missing"), PluginError);
  // The JVM goes on as before.
  simulator->Call("emit", "OnBackPressed", "");
  Step();
  EXPECT_EQ(scene->TakeActions(), Strings{"back"});
}

TEST_F(HandleSDKJvm, TextsCrossWholeBothWays) {
  // Filling the slots needs no band class, because FillSlots asks for no plugin call; InitBand can
  // be left out.
  scene->FillSlots();
  // The length is given because the literal would otherwise end at its NUL: 3 + 1 + 7 = 11 bytes.
  const std::string odd = std::string("nul\0inside ", 11) + "名字 😀 \"q\"";
  simulator->Call("emit", "QuendaStartGameCallback", odd);
  simulator->Call("emit", "QuendaPausedGameCallback", std::string("bad \xff byte"));
  Step();
  // The odd text comes back unchanged, while the byte 0xFF, which no UTF-8 text can hold, arrives
  // as U+FFFD (EF BF BD).
  EXPECT_EQ(scene->TakeActions(), (Strings{"start=" + odd, "pause=bad \xEF\xBF\xBD byte"}));
  // Far larger than the band ever sends: refused with a warning, never queued.
  simulator->Call("emit", "QuendaAxisDataCallback", std::string(PluginMessages::kMaxTextBytes + 10, '['));
  // The size is checked when the message is posted, so this holds without a step. An unknown name,
  // in contrast, is queued and reported at delivery, which is why Step comes before the checks
  // below.
  EXPECT_EQ(PluginMessages::Pending(), 0u);
  EXPECT_EQ(scene->log.Count(LogType::Warning, "QuendaAxisDataCallback refused"), 1);
  simulator->Call("emit", "NoSuchCallback", "x");
  Step();
  EXPECT_EQ(scene->log.Count(LogType::Warning, "unknown callback \"NoSuchCallback\""), 1);
  // Short names too: letters beyond ASCII, and a NUL, which the JVM's own UTF-8 writes as two bytes.
  simulator->Call("emit", "Rückruf😀", "x");
  simulator->Call("emit", std::string("Nul\0Name", 8), "x");
  Step();
  EXPECT_EQ(scene->log.Count(LogType::Warning, "unknown callback \"Rückruf😀\""), 1);
  EXPECT_EQ(scene->log.Count(LogType::Warning, "unknown callback \"" + std::string("Nul\0Name", 8) + "\""), 1);
}

TEST_F(HandleSDKJvm, AMessageWhosePartsDoNotFitItsCharactersIsRefusedWhole) {
  const auto probe = Plugin::FindClass("tavrel.plugin.RuntimeProbe");
  // The three numbers are the lengths of the parts laid end to end in chars: "HandleSDK" is 9 and
  // "OnBackPressed" 13, 22 in all. Checking the sum alone would not do: -5 + 13 + 0 = 8 fits into
  // 22 although the receiver is negative, and 22 + 2147483647 overflows 32 bits.
  const struct {
    const char* chars;
    int32_t receiver, method, text;
  } refused[] = {
      {"HandleSDKOnBackPressed", 9, 13, 1},   // one character beyond the array
      {"HandleSDKOnBackPressed", 9, 14, 0},
      {"HandleSDKOnBackPressed", 9, 13, -2},  // below the null mark
      {"HandleSDKOnBackPressed", -5, 13, 0},
      {"", 9, 13, 0},
      {"HandleSDKOnBackPressed", 9, 13, 2147483647},
      {"OnBackPressed", -1, 13, 0},  // a null receiver
  };
  for (const auto& c : refused) {
    probe->Call("sendParts", c.chars, c.receiver, c.method, c.text);
    EXPECT_EQ(PluginMessages::Pending(), 0u) << c.chars << " " << c.receiver << " " << c.method << " " << c.text;
  }
  // What fits goes through: the text's characters after the names, or a null text.
  probe->Call("sendParts", "HandleSDKQuendaStartGameCallbackok!", 9, 23, 3);
  probe->Call("sendParts", "HandleSDKOnBackPressed", 9, 13, -1);
  // The slots can be filled after the sending, since the actions run at the next step.
  scene->FillSlots();
  Step();
  EXPECT_EQ(scene->TakeActions(), (Strings{"start=ok!", "back"}));
}

TEST_F(HandleSDKJvm, TheRecordingReachesTheConverterInOrderWithItsValues) {
  // A file that cannot be opened gives an empty list, so the size check below keeps the comparison
  // from passing with nothing compared.
  const std::vector<Sample> recording = ReadMotionRecording(TAVREL_MOTION_RECORDING);
  ASSERT_GT(recording.size(), 100u);
  simulator->Call("setRecording", TAVREL_MOTION_RECORDING);
  simulator->Call("setReadingsPerPayload", 10);
  // One loop and a bit, sent at once from this thread.
  const int payloads = static_cast<int>(recording.size() / 10) + 3;
  simulator->Call("pumpMotion", payloads);
  Step();
  ASSERT_EQ(target.samples.size(), static_cast<size_t>(payloads) * 10);
  // The 20 is the gap between the last reading and the first of the next loop. With 100 stamps
  // from 0 to 1980 the span is 2000, so reading 100 must carry 0 + 2000.
  const int64_t span = recording.back().t - recording.front().t + 20;
  for (size_t i = 0; i < target.samples.size(); ++i) {
    const Sample& want = recording[i % recording.size()];
    const Sample& got = target.samples[i];
    ASSERT_EQ(got.t, want.t + static_cast<int64_t>(i / recording.size()) * span) << i;
    for (int k = 0; k < 6; ++k) ASSERT_EQ(got.v[k], want.v[k]) << i << " axis " << k;
  }
  EXPECT_EQ(scene->log.Count(LogType::Warning), 0);
}

TEST_F(HandleSDKJvm, TheBandStreamsOnItsOwnThreadOnceListenedTo) {
  // Set before InitBand, because the listener added there starts the stream.
  simulator->Call("setRecording", TAVREL_MOTION_RECORDING);
  simulator->Call("setReadingsPerPayload", 5);  // a payload every 0.1 s
  InitBand();                                   // adds the listener
  ASSERT_TRUE(StepUntil([&] { return target.samples.size() >= 20; }));
  // A lost or swapped payload would break the step of 20 between neighbours, across payload
  // borders too.
  for (size_t i = 1; i < target.samples.size(); ++i) ASSERT_EQ(target.samples[i].t, target.samples[i - 1].t + 20) << i;
  sdk().DestroyAPP();
  simulator->Call("stopMotion");
}

}  // namespace
}  // namespace tavrel::devicetest
