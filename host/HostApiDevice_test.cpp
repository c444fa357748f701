// The band bridge and the download queue as the game layer reaches them: the DeviceProbe
// layer calls each member from C# in a host with the bridge, the real JVM running the
// project's plugin classes (which record the calls they get) and, for downloads, a real nginx.
// Each operation reaches its Java method with the layer's exact arguments, the plugin's
// answers reach the layer's delegates on the main thread, a delegate that throws is logged with
// its managed trace while the host goes on, and bad arguments fail in the layer as managed
// exceptions with clear messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HotFixTestSupport.h"
#include "NginxServer.h"
#include "TestSupport.h"
#include "device/HandleSDK.h"
#include "device/HandleSDKTestCases.h"
#include "engine/plugin/JniBackend.h"
#include "engine/script/ScriptDomain.h"
#include "engine/web/CurlTransport.h"
#include "update/DownLoadUtil.h"

using namespace tavrel::hosttest;
using Common::HandleSDK;
using engine::LogType;
using engine::plugin::Plugin;
using engine::plugin::PluginClass;
using engine::plugin::PluginMessages;
using tavrel::devicetest::kHost;
using tavrel::devicetest::kLogin;
using tavrel::devicetest::kWear;
using Lines = std::vector<std::string>;

namespace {

// The runtimes in the runner's order: the script runtime first, then the JVM.
void StartRuntimes() {
  if (!engine::ScriptRuntime::Current()) engine::ScriptRuntime::Start({});
  static auto jvm = engine::plugin::JniBackend::StartEmbedded({.classPath = TAVREL_PLUGIN_JAR});
  Plugin::SetBackend(jvm);
}

Lines SplitLines(const std::string& text) {
  Lines out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class LayerBridge : public testing::Test {
 protected:
  void SetUp() override {
    StartRuntimes();
    PluginMessages::Clear();
    callLog = Plugin::FindClass("tavrel.plugin.CallLog");
    simulator = Plugin::FindClass("tavrel.plugin.BandSimulator");
    simulator->Call("reset");
    HostWorld::PlaceLayer("DeviceProbe", w.PackageFolder());
    w.Boot();
    sdk = engine::GameObject::Create(HandleSDK::kReceiverName)->AddComponent<HandleSDK>();
    sdk->Format()->Init(w.Host());
    w.ContentIsCurrent();
    ASSERT_TRUE(w.StepUntilStarted());
    w.Step(2);
    run = HotFixMgrTestAccess::Domain(*w.Host())->FindClass("HotFixDomain.DeviceProbe").FindMethod("Run", 2);
    Drain();
  }
  void TearDown() override {
    if (simulator) simulator->Call("stopMotion");
    Common::DownLoadUtil::DisposeAll(false);
    Common::DownLoadUtil::DownloadException = nullptr;
    PluginMessages::Clear();
    Plugin::SetBackend(nullptr);
  }

  // One named call of the layer: "ok", a value, or "Type: message".
  std::string Run(const std::string& name, const std::string& arg = "") { return run.CallStatic<std::string>(name, arg); }
  // The calls the plugin classes received since the last drain.
  Lines Drain() { return SplitLines(callLog->CallStaticText("drain", {}).value_or("")); }
  // The band class made and its service registered, as when the update screen starts loading.
  void InitBand() {
    sdk->InitQuendaSDK("");
    ASSERT_TRUE(w.StepUntil([] { return HandleSDK::QuendaHealthAPPIsExist; })) << "the band service did not connect";
    w.Step(2);
    Drain();
  }
  // The layer's recorded lines since `mark`, without the health figures that tick on their own.
  Lines Recorded(size_t mark) const {
    Lines out;
    for (const std::string& line : RecorderLines(log, mark))
      if (line.rfind("health=", 0) != 0) out.push_back(line);
    return out;
  }
  void Emit(const std::string& callback, const std::string& text) {
    simulator->Call("emit", callback, text);
    w.Step(1);
  }
  // The exception entries logged since `mark` whose text holds `what`.
  std::vector<tavrel::test::LogRecorder::Entry> Failures(size_t mark, const std::string& what) const {
    std::vector<tavrel::test::LogRecorder::Entry> out;
    const auto entries = log.Entries();
    for (size_t i = mark; i < entries.size(); ++i)
      if (entries[i].type == LogType::Exception && entries[i].message.find(what) != std::string::npos) out.push_back(entries[i]);
    return out;
  }

  tavrel::test::LogRecorder log;
  HostWorld w;
  std::unique_ptr<PluginClass> callLog, simulator;
  HandleSDK* sdk = nullptr;
  engine::ScriptMethod run;
};

struct LayerCall {
  const char* name;
  Lines java;     // what the plugin classes receive
  Lines answers;  // what the layer's callbacks then receive ("slot=text")
};

TEST_F(LayerBridge, EveryOperationReachesJavaWithTheLayersArgumentsAndTheAnswersReachItsCallbacksOnTheMainThread) {
  InitBand();
  const std::vector<LayerCall> calls = {
      {"RegisterAndroidSettingsAC", {}, {}},
      {"RegisterBluetoothState", {}, {}},
      {"Prepare", {}, {}},
      {"GetQuendaBattery", {kWear + "GetQuendaBattery()"}, {"battery=80"}},
      {"GetQuendaSupportGame", {kWear + "GetQuendaSupportGame()"}, {"support=1"}},
      {"AddQeWearableListener", {kWear + "addQeWearableListener()"}, {}},
      {"GetQuendaDeviceInfo", {kWear + "GetQuendaDeviceInfo()"}, {"deviceinfo=Sim Band,QB-1,SIM-0001"}},
      {"GetQuendaDeviceState", {kWear + "GetQuendaDeviceState()"}, {R"(state={"isWearing":"1","isConnected":true,"battery":"80"})"}},
      {"SetQuendaHealthDataCallback", {}, {}},
      {"SetQuendaDeviceVibrate", {kWear + "QuendaShake(int 7)"}, {}},
      {"QuendaStartGame",
       {kWear + "addQeWearableListener()", kWear + "QuendaStartGame(long 9000000000)"},
       {R"(start={"code":0,"courseId":9000000000})"}},
      {"QuendaPauseGame", {kWear + "QuendaPauseGame()"}, {R"(pause={"code":0})"}},
      {"QuendaResumeGame", {kWear + "QuendaResumeGame()"}, {R"(resume={"code":0})"}},
      {"QuendaRestartGame", {kWear + "QuendaRestartGame()"}, {}},
      {"QuendaEndGame",
       {kWear + "QuendaEndGame(float 2.5, int 11, float 0.75, int 120, int 50, int 40, int 30, long 42)"},
       {R"(end={"code":0,"courseId":42,"punches":120,"kcal":0})"}},
      {"AbnormalFinish", {kWear + "AbnormalFinish()"}, {}},
      {"GetQuendaDeviceModel", {kWear + "GetCurDeviceMode()"}, {"model=0"}},
      {"QuendaDeviceModelChange", {kWear + "SwitchCurDeviceMode(int 0)"}, {"modelchange=1"}},
      {"GetQuendaHasOnSport", {kWear + "GetQuendaDeviceHasOnSport()"}, {"onsport=0"}},
      {"GetQuendaAccountInfo",
       {kWear + "GetQuendaAccountInfo()"},
       {R"(account={"sex":"1","name":"Sim User","account":"sim-user","icon":""})"}},
      {"OpenURL", {kLogin + "accessBrowser(String \"用户协议\", String \"https://agree.test/u?a=1&b=2\", boolean false)"}, {}},
      {"OpenURL with a NUL",
       {kLogin + "accessBrowser(String \"a" + std::string(1, '\0') + "b\", String \"https://agree.test/\", boolean false)"},
       {}},
      {"AppFinish", {kHost + "Finish()"}, {}},
      {"GetAvailableMemory", {"com.HolmPackage.HolmTools.<init>()", "com.HolmPackage.HolmTools.GetFreeStorageSpace()"}, {}},
      {"AppQuit", {kWear + "startLocalApp(String \"com.qe.health\")", kHost + "Finish()"}, {}},
  };
  for (const LayerCall& c : calls) {
    const size_t mark = log.Entries().size();
    EXPECT_EQ(Run(c.name), "ok") << c.name;
    EXPECT_EQ(Drain(), c.java) << c.name;
    w.Step(2);
    EXPECT_EQ(Recorded(mark), c.answers) << c.name << " (a line ending \"(off the main thread)\" ran elsewhere)";
  }
  // An answer the bridge passes on unchanged reads as its record with the layer's JSON library.
  {
    const size_t mark = log.Entries().size();
    ASSERT_EQ(Run("account record"), "ok");
    w.Step(2);
    EXPECT_EQ(Recorded(mark), Lines{"account record sim-user|Sim User|1|"});
  }
  // The settings action the layer registered receives the settings answers.
  const size_t mark = log.Entries().size();
  Emit("AndroidSettingsOpen", "0-1");
  EXPECT_EQ(Recorded(mark), Lines{"settings=0-1"});
}

TEST_F(LayerBridge, ACallbackThatThrowsIsLoggedWithItsManagedTraceAndTheBridgeGoesOn) {
  InitBand();
  size_t mark = log.Entries().size();
  ASSERT_EQ(Run("throwing battery"), "ok");
  w.Step(2);
  EXPECT_EQ(Recorded(mark), Lines{"battery=80"});
  const auto failures = Failures(mark, "HandleSDK.GetQuendaBattery callback");
  ASSERT_EQ(failures.size(), 1u) << "the failure is logged once, as an exception";
  EXPECT_NE(failures[0].message.find("System.InvalidOperationException: battery callback failed"), std::string::npos)
      << failures[0].message;
  EXPECT_NE(failures[0].stackTrace.find("DeviceProbe"), std::string::npos) << "with its managed trace: " << failures[0].stackTrace;
  // The next answer reaches the same callback, and other slots still work.
  mark = log.Entries().size();
  Emit("QuendaBatteryDataCallback", "55");
  EXPECT_EQ(Run("GetQuendaSupportGame"), "ok");
  w.Step(2);
  EXPECT_EQ(Recorded(mark), (Lines{"battery=55", "support=1"}));
}

TEST_F(LayerBridge, AScriptedBackActionRunsOnTheMainThreadWhenTheBackButtonIsPressed) {
  const size_t start = log.Entries().size();
  ASSERT_EQ(Run("back action"), "ok");
  EXPECT_TRUE(HandleSDK::OnBackAction) << "the host's own slot holds what the layer set";
  EXPECT_EQ(Run("back action read back"), "same");
  Emit("OnBackPressed", "");
  Emit("OnBackPressed", "");
  EXPECT_EQ(Recorded(start), (Lines{"back", "back"}));

  // One that throws is logged with its trace, and runs again at the next press.
  size_t mark = log.Entries().size();
  ASSERT_EQ(Run("throwing back action"), "ok");
  Emit("OnBackPressed", "");
  Emit("OnBackPressed", "");
  EXPECT_EQ(Recorded(mark), (Lines{"back", "back"}));
  const auto failures = Failures(mark, "HandleSDK.OnBackAction");
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures[0].message.find("back action failed"), std::string::npos) << failures[0].message;
  EXPECT_NE(failures[0].stackTrace.find("DeviceProbe"), std::string::npos) << failures[0].stackTrace;

  // One that clears itself while it runs: it finishes, and the next press runs nothing.
  mark = log.Entries().size();
  ASSERT_EQ(Run("one-shot back action"), "ok");
  Emit("OnBackPressed", "");
  Emit("OnBackPressed", "");
  EXPECT_EQ(Recorded(mark), Lines{"back once, then none"});
  EXPECT_FALSE(HandleSDK::OnBackAction);
  EXPECT_EQ(Run("back action is null"), "True");
}

TEST_F(LayerBridge, TheStaticFieldsAreTheBridgesOwn) {
  InitBand();
  // An update action the layer set is the one the host runs.
  size_t mark = log.Entries().size();
  ASSERT_EQ(Run("device update"), "ok");
  ASSERT_TRUE(HandleSDK::DeviceUpdateAC);
  HandleSDK::DeviceUpdateAC(5, {1.5f, -2, 0.25f}, {4, 5, 6});
  EXPECT_EQ(Recorded(mark), Lines{"update 5 1.5 -2 0.25 4 5 6"});
  EXPECT_EQ(Run("device update is set"), "True");

  // The health app's state: the service callback's, then the layer's.
  EXPECT_EQ(Run("health app"), "True");
  ASSERT_EQ(Run("health app gone"), "ok");
  EXPECT_FALSE(HandleSDK::QuendaHealthAPPIsExist);

  // The phone's identity as the plugin told it; one the layer assigns is what the bridge's
  // alarm rule reads (alarms count on two makers only), every byte kept.
  Emit("GetDeviceInfoCallback", "Acme;AcmeSim;sim-board;sim-tv;SimTV 1");
  EXPECT_EQ(Run("device info"), "acme|acmesim|sim-board|sim-tv|simtv 1");
  mark = log.Entries().size();
  Emit("AlarmCallback", "1");
  EXPECT_EQ(Recorded(mark), Lines{}) << "no alarm rule for this maker";
  ASSERT_EQ(Run("device info set", "samsung"), "ok");
  EXPECT_EQ(HandleSDK::mAndroidDeviceInfo.MANUFACTURER, "samsung");
  EXPECT_EQ(HandleSDK::mAndroidDeviceInfo.BRAND, "") << "a null field is no text";
  EXPECT_EQ(HandleSDK::mAndroidDeviceInfo.MODEL, std::string("m\0odel", 6));
  EXPECT_EQ(Run("device info"), std::string("samsung||||m\0odel", 17));
  mark = log.Entries().size();
  Emit("AlarmCallback", "1");
  EXPECT_EQ(Recorded(mark), Lines{"command TelePhone"}) << "the alarm counts on the maker the layer set";
}

TEST_F(LayerBridge, BadArgumentsFailInTheLayerWithAClearMessageAndReachNoPlugin) {
  InitBand();
  struct Bad {
    const char* call;
    std::string failure;  // the start of what the layer met
  };
  const std::vector<Bad> table = {
      {"OpenURL null title", "System.ArgumentNullException: Value cannot be null.\nParameter name: title"},
      {"OpenURL null url", "System.ArgumentNullException: Value cannot be null.\nParameter name: url"},
      {"OpenURL huge url", "System.ArgumentException: HandleSDK.OpenURL: url is 70019 bytes long; at most 65536 are taken"},
      {"OpenURL huge title of wide letters", "System.ArgumentException: HandleSDK.OpenURL: title is 90000 bytes long; at most 65536"},
      {"OpenURL lone surrogate", "System.ArgumentException: Common.HandleSDK.NativeOpenURL:"},
      {"QuendaEndGame negative count",
       "System.ArgumentOutOfRangeException: HandleSDK.QuendaEndGame: totalBoxingNum is -1; a count is never negative"},
      {"QuendaEndGame power not a number",
       "System.ArgumentOutOfRangeException: HandleSDK.QuendaEndGame: maxBoxingPower is not a finite number"},
      {"QuendaEndGame infinite hit rate", "System.ArgumentOutOfRangeException: HandleSDK.QuendaEndGame: hitRate is not a finite number"},
      {"device info null", "System.ArgumentNullException: Value cannot be null.\nParameter name: value"},
      {"device info huge", "System.ArgumentException: HandleSDK.mAndroidDeviceInfo: value is 70000 bytes long"},
      {"Download null url", "System.ArgumentNullException: Value cannot be null.\nParameter name: loadPath"},
      {"Download null path", "System.ArgumentNullException: Value cannot be null.\nParameter name: savePath"},
      {"Download huge path", "System.ArgumentException: DownLoadUtil.Download: savePath is 70005 bytes long"},
      {"isExist null", "System.ArgumentNullException: Value cannot be null.\nParameter name: loadPath"},
      {"GetResSize huge url", "System.ArgumentException: DownLoadUtil.GetResSize: loadPath is 70019 bytes long"},
      {"RemoveTaskHandle null", "System.ArgumentNullException: Value cannot be null.\nParameter name: url"},
      {"battery from another thread",
       "System.InvalidOperationException: Common.HandleSDK.NativeGetQuendaBattery may be called from the main thread only; the game layer "
       "called it from another thread"},
  };
  for (const Bad& bad : table) {
    const std::string met = Run(bad.call);
    EXPECT_EQ(met.substr(0, bad.failure.size()), bad.failure) << bad.call << " met: " << met;
  }
  EXPECT_EQ(Drain(), Lines{}) << "no refused call reached the plugin";
  EXPECT_FALSE(Common::DownLoadUtil::isDownLoad()) << "no refused download started";
}

TEST_F(LayerBridge, ABandOperationBeforeTheBandClassOrOnADestroyedBridgeFailsInTheLayer) {
  EXPECT_EQ(
      Run("GetQuendaBattery").rfind("System.InvalidOperationException: HandleSDK.GetQuendaBattery: the band class is not created yet", 0),
      0u)
      << Run("GetQuendaBattery");
  EXPECT_EQ(Drain(), Lines{});
  ASSERT_EQ(Run("keep the bridge"), "ok");
  engine::GameObject::Destroy(&sdk->GetGameObject());
  w.Step(1);
  EXPECT_EQ(Run("battery on the kept bridge").rfind("System.ObjectDisposedException: ", 0), 0u) << Run("battery on the kept bridge");
}

// The download queue through the layer, against a real nginx.
class LayerDownloads : public LayerBridge {
 protected:
  void SetUp() override {
    LayerBridge::SetUp();
    engine::web::InstallCurlTransport();
    fs::create_directories(content.Path() / "files");
    bytes.resize(8 << 20);  // four seconds through the slow path
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 131) ^ (i >> 9));
    WriteAll(content.Path() / "files" / "extra.bin", bytes);
    server = std::make_unique<tavrel::test::NginxServer>(content.Path());
  }
  void TearDown() override {
    LayerBridge::TearDown();
    server.reset();
  }
  bool StepUntilRecorded(size_t mark, const std::string& line) {
    return w.StepUntil([&] {
      const Lines lines = Recorded(mark);
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    });
  }

  tavrel::test::TempDir content, saves;
  std::vector<uint8_t> bytes;
  std::unique_ptr<tavrel::test::NginxServer> server;
};

TEST_F(LayerDownloads, ATaskReportsToTheLayersDelegatesOnTheMainThreadEvenWhenItsProgressListenerThrows) {
  const std::string url = server->Url("files/extra.bin");
  const fs::path save = saves.Path() / "extra.bin";
  size_t mark = log.Entries().size();
  ASSERT_EQ(Run("download", url + " " + std::to_string(bytes.size()) + " " + save.string()), "running");
  ASSERT_TRUE(StepUntilRecorded(mark, "finished " + url)) << "the finish action did not run";
  EXPECT_EQ(ReadAll(save), bytes);
  Lines lines = Recorded(mark);
  EXPECT_EQ(lines.back(), "finished " + url);
  lines.pop_back();
  ASSERT_FALSE(lines.empty()) << "no progress was reported";
  for (const std::string& line : lines) EXPECT_EQ(line, "progress") << "each progress on the main thread, never going back";
  EXPECT_EQ(Failures(mark, "DownLoadUtil.Download onProgress").size(), lines.size()) << "each throw of the listener is logged";
  EXPECT_NE(Failures(mark, "progress listener failed").at(0).stackTrace.find("DeviceProbe"), std::string::npos);

  // The size of the file, and the failure action of a task that fails.
  mark = log.Entries().size();
  ASSERT_EQ(Run("size", url), "ok");
  ASSERT_TRUE(StepUntilRecorded(mark, "size " + std::to_string(bytes.size())));
  ASSERT_EQ(Run("download failures"), "ok");
  EXPECT_EQ(Run("download failures read back"), "True");
  EXPECT_TRUE(Common::DownLoadUtil::DownloadException);
  mark = log.Entries().size();
  ASSERT_EQ(Run("download", server->Url("files/missing.bin") + " 10 " + (saves.Path() / "missing.bin").string()), "running");
  EXPECT_TRUE(StepUntilRecorded(mark, "download failed"));
  ASSERT_EQ(Run("size", server->Url("files/missing.bin")), "ok");
  EXPECT_TRUE(StepUntilRecorded(mark, "no size"));
}

TEST_F(LayerDownloads, ATaskTheLayerRemovesFreesItsPlaceAndLeavesNoFile) {
  const fs::path slow = saves.Path() / "slow.bin";
  const std::string url = server->Url("slow/files/extra.bin");
  // A size past 32 bits crosses whole (the task would wait for that many bytes).
  ASSERT_EQ(Run("download", url + " 5000000000 " + slow.string()), "running");
  w.Step(3);
  ASSERT_TRUE(Common::DownLoadUtil::isExist(url)) << "the slow transfer still runs";
  EXPECT_EQ(Common::DownLoadUtil::m_taskCallBack.at(url)->totalLength, 5000000000u);
  EXPECT_EQ(Common::DownLoadUtil::m_taskCallBack.at(url)->savePath, slow.string());
  ASSERT_EQ(Run("remove", url), "ok");
  EXPECT_FALSE(Common::DownLoadUtil::isDownLoad());
  EXPECT_FALSE(fs::exists(slow));
  EXPECT_EQ(Run("bound"), "False");
}

}  // namespace
