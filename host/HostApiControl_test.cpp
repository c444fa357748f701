// The host controller's and the configuration's members as the game layer reaches them: what
// the layer sets is what the host reads (the content server moves with the server index, the
// post-processing command switches the layer's object), and bad arguments fail in the layer
// with a clear exception while the host's values stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "HostApiControlTestSupport.h"
#include "HotFixTestSupport.h"
#include "TestSupport.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/script/ScriptClass.h"
#include "host/HostApiControlPrefs.h"
#include "host/HotFixMgr.h"
#include "settings/AppConfig.h"
#include "settings/DeploymentSettings.h"

using namespace tavrel::hosttest;
using Common::AppConfig;
using Tavrel::HotFixMgr;
using tavrel::test::LogRecorder;

namespace fs = std::filesystem;

namespace {

// Asks the host's store directly instead of going through the layer, so a refused write that still
// left a key behind would be seen.
bool PrefsHas(const std::string& key) { return Tavrel::PrefsStore::Current().HasKey(key); }

// A host whose started layer is the HostControl test layer.
class LayerControl : public LayerHost {
 public:
  // `prefs` is the content of a settings file to start from, as the restart and damaged-file cases
  // pass it; left out, the layer reads its defaults. A test has to assert `started` before its
  // first Call.
  explicit LayerControl(int platform = 0, std::optional<std::vector<uint8_t>> prefs = {})
      : LayerHost("HostControl", platform, std::move(prefs)) {}
};

TEST(HostApiControl, AScriptedServerIndexMovesTheContentServerForEveryLaterRead) {
  LayerControl layer(/*platform=*/1);
  ASSERT_TRUE(layer.started);
  const Common::DeploymentSettings& settings = Common::DeploymentSettings::Current();
  // Were the two servers equal, the loop below would pass without the content server ever moving.
  ASSERT_NE(settings.publicContentServer, settings.internalTestServer);
  EXPECT_EQ(AppConfig::ResURL(), settings.internalTestServer) << "no flavour: the internal test server";
  struct Step {
    int32_t index;
    std::string server;
  };
  // The order makes each step change the server: the start is internal, then 0 gives public, -1
  // internal, 2 public and 7 internal. A URL kept from an earlier read would therefore fail at the
  // next step, and the second ResURL read in the loop catches a value that is right only once.
  for (const Step& step : {Step{0, settings.publicContentServer}, Step{-1, settings.internalTestServer}, Step{2, settings.publicContentServer},
                           Step{7, settings.internalTestServer}}) {
    EXPECT_EQ(layer.Call("SetServerIndex", step.index), "ServerIndex=" + std::to_string(step.index));
    EXPECT_EQ(AppConfig::ServerIndex, step.index);
    EXPECT_EQ(AppConfig::ResURL(), step.server) << "after the layer set " << step.index;
    EXPECT_EQ(AppConfig::ResURL(), step.server) << "and on the read after that";
  }
  // Now the other direction: the host writes its fields directly and the layer reads them. The two
  // rounds differ in both values (1 and True, then 2 and False), so a copy the layer kept from its
  // first read would show in the second.
  AppConfig::ServerIndex = 1;
  AppConfig::IsRelease = true;
  EXPECT_EQ(layer.Call("Config"), "ServerIndex=1 IsRelease=True BuildChannel=QuendaAndroid ShowVer=null IsGps=False secretKey=True")
      << "the layer reads what the host set";
  AppConfig::ServerIndex = 2;
  AppConfig::IsRelease = false;
  EXPECT_EQ(layer.Call("Config"), "ServerIndex=2 IsRelease=False BuildChannel=QuendaAndroid ShowVer=null IsGps=False secretKey=True")
      << "and what it set since the layer's last read";
  // The text crosses to the host unchanged, while an empty one comes back as null, which is also
  // how the unset ShowVer printed in the Config lines above.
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
  // The object has to start inactive, or finding it active after the command would prove nothing.
  ASSERT_FALSE(mine->ActiveSelf());
  // The command has to use what PostprocessTrans refers to when it runs. A reference the host had
  // kept from boot would switch the scene's own object, which the second expectation below rules
  // out.
  layer.w.Host()->ScriptToHostCmd("OnPostProcess");
  EXPECT_TRUE(mine->ActiveSelf()) << "the host's command switches the layer's object";
  EXPECT_FALSE(layer.w.Post()->ActiveSelf()) << "and leaves the scene's own one alone";

  EXPECT_EQ(layer.Call("ClearReferences"), "M3DParent=True MWarmupVideo=True");
  // The layer's own report is not enough here; the host's side of the reference has to be empty
  // too.
  EXPECT_EQ(HotFixMgr::MWarmupVideo.Get(), nullptr);

  EXPECT_EQ(layer.Call("DropCollector"), "gone=True");
  EXPECT_FALSE(HotFixMgr::logCollector) << "the layer let the host's collector go";
  EXPECT_EQ(layer.Call("RestoreCollector"), "back=True");
  EXPECT_TRUE(HotFixMgr::logCollector) << "and set it back";
}

TEST(HostApiControl, BadArgumentsFailInTheLayerWithAClearExceptionAndChangeNothing) {
  LayerControl layer;
  ASSERT_TRUE(layer.started);
  // The layer can take hold of the camera only while it exists, so it is created, put in a host
  // field and held before it is destroyed. That leaves the layer with a wrapper whose object is
  // gone.
  engine::GameObject* cameraObject = engine::GameObject::Create("HeldCamera");
  HotFixMgr::M3DCamera = cameraObject->AddComponent<engine::Camera>();
  ASSERT_EQ(layer.Call("HoldCamera"), "HeldCamera");
  // Destroy only marks the object. Until Step ends the frame the held wrapper still counts as
  // alive, which is why the same question is asked on both sides of the step.
  engine::GameObject::Destroy(cameraObject);
  EXPECT_EQ(layer.Call("HeldIsNull"), "False alive") << "destroyed at the end of the frame";
  layer.w.Step(1);
  EXPECT_EQ(layer.Call("HeldIsNull"), "True gone") << "a wrapper seen alive before reads as null once its object is destroyed";
  // Values that differ from the empty default, so that a refused call which cleared or replaced
  // one of them would be noticed at the end.
  AppConfig::ShowVer = "1.0";
  AppConfig::ResVer = "7";
  AppConfig::ServerIndex = 1;
  // A copy, not a reference: the comparison after the failures needs the key as it was before
  // them.
  const std::string key = AppConfig::secretKey;
  // Kept as a bare address for an identity check later. It must not be null, or "unchanged" could
  // also mean that nothing was ever set.
  engine::Transform* other = HotFixMgr::OtherTrans.Get();
  ASSERT_NE(other, nullptr);
  const engine::ScreenOrientation orientation = engine::Screen::Orientation();

  // A row gives the name of a case in the layer, the managed exception type it must meet and a
  // piece of its message. The size rows sit one byte past the limit, 1025 against 1024 and 262145
  // against 262144, so a bound that is off by one fails here. Rewording a host message means
  // changing its row.
  ExpectEachFails(layer, {
      {"version with a line break", "System.ArgumentException", "AppConfig.ShowVer: the text holds a line break or a NUL"},
      {"version with a NUL", "System.ArgumentException", "AppConfig.ResVer: the text holds a line break or a NUL"},
      {"huge version", "System.ArgumentOutOfRangeException", "AppConfig.InnerVer: a text of 1025 bytes is longer than the 1024 bytes allowed"},
      {"huge key", "System.ArgumentOutOfRangeException", "AppConfig.secretKey: a text of 4097 bytes"},
      {"destroyed camera", "System.ObjectDisposedException", "was destroyed"},
      {"light given a transform", "System.ArgumentException", "Light"},
      {"made-up reference", "System.ArgumentException", "987654321"},
      {"config from another thread", "System.InvalidOperationException", "Common.AppConfig.NativeSetServerIndex may be called from the main thread only"},
      {"config read from another thread", "System.InvalidOperationException", "Common.AppConfig.NativeGetServerIndex may be called from the main thread only"},
      {"flag read from another thread", "System.InvalidOperationException", "Common.AppConfig.NativeGetIsLog may be called from the main thread only"},
      {"scene reference from another thread", "System.InvalidOperationException", "Tavrel.HotFixMgr.NativeGetOtherTrans may be called from the main thread only"},
      {"delay function from another thread", "System.InvalidOperationException", "Common.CoroutineHelper.NativeStartDelayFunc may be called from the main thread only"},
      {"delay of no number", "System.ArgumentException", "CoroutineHelper.StartDelayFunc(\"nan\"): the delay is not a number"},
      {"delay without a name", "System.ArgumentNullException", "name"},
      {"no routine", "System.ArgumentNullException", "routine"},
      {"bytes from another thread", "System.InvalidOperationException", "Common.CoroutineHelper.NativeLoadBytes may be called from the main thread only"},
      {"time scale below zero", "System.ArgumentOutOfRangeException", "Time.timeScale: a time scale cannot be negative"},
      {"time scale of no number", "System.ArgumentException", "Time.timeScale: the value is not a finite number"},
      {"no such orientation", "System.ArgumentOutOfRangeException", "Screen.orientation: 9 is no screen orientation"},
      {"random range of no number", "System.ArgumentException", "Random.Range: the value is not a finite number"},
      {"prefs key of null", "System.ArgumentNullException", "key"},
      {"prefs text of null", "System.ArgumentNullException", "value"},
      {"prefs key too long", "System.ArgumentOutOfRangeException", "is 1025 bytes; at most 1024 are kept"},
      {"prefs text too long", "System.ArgumentOutOfRangeException", "the text of key \"big\" is 262145 bytes; at most 262144 are kept"},
      {"prefs past the store", "System.ArgumentOutOfRangeException", "setting key \"fill7\" would make the settings"},
      {"prefs from another thread", "System.InvalidOperationException", "Engine.PlayerPrefs.NativeGetInt may be called from the main thread only"},
  });
  // From here on the host's values are read back after all the refusals together. InnerVer was
  // never given a value in this test, so it must still be empty although the huge text was aimed
  // at it.
  EXPECT_EQ(AppConfig::ShowVer, "1.0");
  EXPECT_EQ(AppConfig::ResVer, "7");
  EXPECT_EQ(AppConfig::InnerVer, "");
  EXPECT_EQ(AppConfig::secretKey, key);
  EXPECT_EQ(AppConfig::ServerIndex, 1);
  // The refused references must not have landed in a slot: these two hold nothing, and OtherTrans
  // still points at the very object noted before the table ran.
  EXPECT_EQ(HotFixMgr::MUICamera.Get(), nullptr);
  EXPECT_EQ(HotFixMgr::MainLight.Get(), nullptr);
  EXPECT_EQ(HotFixMgr::OtherTrans.Get(), other);
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  EXPECT_EQ(engine::Screen::Orientation(), orientation);
  EXPECT_FALSE(PrefsHas("big"));
  EXPECT_FALSE(PrefsHas("fill7")) << "the set that would pass the bound changed nothing";
}

TEST(HostApiControl, PathsAndPlatformFollowTheRootsAndRandomIntegersStayInTheirRange) {
  // Each platform gets a host of its own, which goes away at the end of the round before the next
  // one starts.
  for (int platform : {0, 1, 2}) {
    LayerControl layer(platform);
    ASSERT_TRUE(layer.started);
    // Read after the host has started, because the expected line is built from these roots.
    const std::string data = engine::Application::PersistentDataPath();
    const std::string streaming = engine::Application::StreamingAssetsPath();
    // Seven fields parted by bars: the platform number, the data root plain and as a file URL, its
    // Android folder in the same two forms, the streaming root, and the inner packages reached
    // from it. The Android folder is expected for all three platforms, and the ".." parts stay in
    // the text unresolved.
    EXPECT_EQ(layer.Call("Paths"), std::to_string(platform) + "|" + data + "|file://" + data + "|" + data + "/Android/|file://" + data +
                                       "/Android/|" + streaming + "|" + streaming + "/../../BuildData/InnerPackages/ab/");
    // The answer lists the distinct values drawn. With 200 draws from three values, the chance
    // that one never comes up is about 3 * (2/3)^200, far too small to make the test flaky.
    EXPECT_EQ(layer.Call("RandomInts", 3, 6, 200), "3,4,5") << "min inclusive, max exclusive";
    EXPECT_EQ(layer.Call("RandomInts", 4, 4, 5), "4") << "an empty range gives its start";
  }
}

TEST(HostApiControl, DelayFunctionsAndRoutinesStepWithTheFramesAndAThrowingActionIsLoggedAndTheRestGoOn) {
  LogRecorder log;
  LayerControl layer;
  ASSERT_TRUE(layer.started);
  // Starting the host may log entries of its own; the search for the first failure begins after
  // them.
  const size_t mark = log.Entries().size();
  // Armed first, the thrower is visited before the others in every pass.
  EXPECT_EQ(layer.Call("ArmDelay", std::string("thrower"), true, 0.0f), "armed thrower");
  EXPECT_EQ(layer.Call("ArmDelay", std::string("once"), false, 0.1f), "armed once");
  // Ten frames of 0.02 s do not give five firings of this 0.04 s loop. The counts expected below,
  // 3 after ten frames and 4 after fourteen, fit a firing in every third frame (3, 6, 9, then 12).
  // The thrower's delay of 0 fires once a frame, hence 10.
  EXPECT_EQ(layer.Call("ArmDelay", std::string("loop"), true, 0.04f), "armed loop");
  layer.w.Step(10, 0.02);
  EXPECT_EQ(layer.Call("Fired"), "loop=3 once=1 thrower=10") << "the thrower ran every frame and never stopped the pass";
  EXPECT_EQ(log.Count(engine::LogType::Exception, "delay function failed"), 10);
  // Held in a local so that the begin and end iterators below belong to the same vector.
  const auto entries = log.Entries();
  const auto failure = std::find_if(entries.begin() + static_cast<std::ptrdiff_t>(mark), entries.end(),
                                    [](const auto& e) { return e.type == engine::LogType::Exception; });
  ASSERT_NE(failure, entries.end());
  EXPECT_NE(failure->message.find("delay function \"thrower\""), std::string::npos) << failure->message;
  EXPECT_NE(failure->stackTrace.find("HFHotFixMgr"), std::string::npos) << "with the managed trace: " << failure->stackTrace;

  EXPECT_EQ(layer.Call("StopDelay", std::string("thrower")), "stopped thrower");
  // Stopping a name that was never armed is no error.
  EXPECT_EQ(layer.Call("StopDelay", std::string("never armed")), "stopped never armed");
  // Four more frames bring the loop to 4 while the stopped thrower stays at 10, and "once" does
  // not fire again.
  layer.w.Step(4, 0.02);
  EXPECT_EQ(layer.Call("Fired"), "loop=4 once=1 thrower=10");

  // Frames of 1/64 s and waits of 1/8 s, both exact in binary: each wait is eight frames.
  const size_t routine = log.Entries().size();
  // Frame numbers depend on how long the start took, so the steps are compared as offsets from
  // this one.
  const int64_t start = engine::Time::FrameCount();
  EXPECT_EQ(layer.Call("RunRoutine", 0.125f), "started");
  layer.w.Step(24, 1.0 / 64);
  std::vector<std::string> steps;
  for (const std::string& line : RecorderLines(log, routine)) {
    if (!line.starts_with("step ")) continue;
    // The frame number follows the last space. With a start frame of 100, "step waited 109"
    // becomes "step waited +9".
    const size_t space = line.rfind(' ');
    steps.push_back(line.substr(0, space) + " +" + std::to_string(std::stoll(line.substr(space + 1)) - start));
  }
  // The first step runs within the call itself and the next one a frame later. Each wait then adds
  // 0.125 * 64 = 8 frames: 1 + 8 = 9 and 9 + 8 = 17. The end follows in the same frame as
  // "delayed".
  EXPECT_EQ(steps, (std::vector<std::string>{"step start +0", "step next +1", "step waited +9", "step delayed +17", "step end +17"}));
  const auto after = log.Entries();
  const auto ended = std::find_if(after.begin() + static_cast<std::ptrdiff_t>(routine), after.end(),
                                  [](const auto& e) { return e.message.find("routine failed at its end") != std::string::npos; });
  ASSERT_NE(ended, after.end()) << "the routine's failure is logged";
  // A failed routine is logged as an Error, unlike a failed delay function, which is an Exception
  // entry.
  EXPECT_EQ(ended->type, engine::LogType::Error);
  EXPECT_NE((ended->message + ended->stackTrace).find("Steps"), std::string::npos) << "with the managed trace: " << ended->message << ended->stackTrace;
  // The 24 frames run past the end at +17, so a routine that was resumed after its failure would
  // have had time to log a second one.
  EXPECT_EQ(log.Count(engine::LogType::Error, "routine failed at its end"), 1) << "and it ends the routine";
}

TEST(HostApiControl, LoadBytesHandsTheWholeBodyToTheActionAndAFailedReadOnlyWarns) {
  LogRecorder log;
  LayerControl layer;
  ASSERT_TRUE(layer.started);
  const fs::path file = layer.w.Dir().Path() / "data" / "bytes.bin";
  // Zero bytes at the start and inside, a byte that is not valid UTF-8 and a line feed: a body
  // handled as text anywhere on the way would arrive cut short or altered.
  WriteAll(file, {0x00, 0x41, 0xff, 0x00, 0x0a});
  const size_t mark = log.Entries().size();
  EXPECT_EQ(layer.Call("LoadFile", "file://" + file.string()), "loading");
  // The call answers "loading" for a missing file as well, since the failure is known only once
  // the read has run in a later frame.
  EXPECT_EQ(layer.Call("LoadFile", "file://" + (layer.w.Dir().Path() / "data" / "missing.bin").string()), "loading");
  layer.w.Step(3);
  // One line only: the action is called for the file that was read, with its length and bytes, and
  // not for the missing one.
  EXPECT_EQ(RecorderLines(log, mark), (std::vector<std::string>{"loaded 5 00-41-FF-00-0A"}));
  EXPECT_EQ(log.Count(engine::LogType::Warning, "missing.bin"), 1) << "a failed read is one warning";
}

TEST(HostApiControl, TimeScreenRandomAndTheApplicationAreTheEnginesOwn) {
  LayerControl layer;
  ASSERT_TRUE(layer.started);
  layer.w.Step(3, 0.02);
  const std::string frame = std::to_string(engine::Time::FrameCount());
  const std::string now = std::to_string(engine::Time::TimeSinceStart());
  EXPECT_EQ(layer.Call("SetTimeScale", 0.5f), "scale=0.5");
  // A frame of 0.02 s at scale 0.5 has to show as a delta of 0.01 beside an unscaled 0.02.
  layer.w.Step(1, 0.02);
  const std::string clock = layer.Call("Clock");
  // The search starts at " delta=", so what the layer prints before it is not compared.
  EXPECT_NE(clock.find(" delta=0.01 unscaled=0.02 frame=" + std::to_string(engine::Time::FrameCount()) + " scale=0.5 real=True"), std::string::npos) << clock;
  EXPECT_EQ(layer.Call("SetTimeScale", 1.0f), "scale=1");

  // An exact comparison, so the version after the last "=" must be empty in this host.
  EXPECT_EQ(layer.Call("ScreenAndApp"), "1920x1080 LandscapeLeft Desktop " + engine::Application::PersistentDataPath() + " version=");
  EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::LandscapeLeft);

  // Quit only raises a request, and the test goes on running after it. The flag must be down first
  // for the later check to mean anything.
  EXPECT_FALSE(engine::Application::QuitRequested());
  EXPECT_EQ(layer.Call("Quit"), "quit");
  EXPECT_TRUE(engine::Application::QuitRequested());
}

TEST(HostApiControl, TheSameSeedDrawsTheSameRandomNumbersInEveryRun) {
  std::vector<std::string> runs;
  for (int run = 0; run < 2; ++run) {
    // A host of its own per run, gone before the next begins, so that the second run draws from a
    // fresh start and not from where the first left off.
    LayerControl layer;
    ASSERT_TRUE(layer.started);
    layer.w.Step(3, 0.02);
    runs.push_back(layer.Call("Draws", 5));
  }
  EXPECT_EQ(runs[0], runs[1]);
  // Compares the first and the last draw. A generator stuck on one value would pass the comparison
  // of the two runs.
  EXPECT_NE(runs[0].substr(0, runs[0].find(' ')), runs[0].substr(runs[0].rfind(' ') + 1)) << "the draws differ from each other: " << runs[0];
}

TEST(HostApiControl, StoredSettingsOutliveARestartAndADamagedFileIsKeptAsideAndStartsEmpty) {
  // The name mixes non-ASCII letters, quotes and a backslash, which a careless file format would
  // lose or misread. `none` is what the same reads give with nothing stored; the last three fields
  // are equal in both.
  const std::string written = "count=-42 volume=0.75 name=拳手<t>\"one\"<n>line\\two<0>end empty=True gone=False other-kind=5 missing=dflt";
  const std::string none = "count=0 volume=-1 name=none empty=False gone=False other-kind=5 missing=dflt";
  std::vector<uint8_t> stored;
  {
    LayerControl first;
    ASSERT_TRUE(first.started);
    EXPECT_EQ(first.Call("ReadPrefs"), none);
    EXPECT_EQ(first.Call("WritePrefs", true), written);
    // The bytes are taken while the first host still exists, because the next host is handed them
    // and does not share its folder.
    stored = ReadAll(first.PrefsFile());
    ASSERT_FALSE(stored.empty()) << "Save wrote the file";
    EXPECT_FALSE(fs::exists(first.PrefsFile().string() + ".tmp"));
  }
  {
    // The next run of the app finds the same file under its data root.
    LayerControl restarted(0, stored);
    ASSERT_TRUE(restarted.started);
    EXPECT_EQ(restarted.Call("ReadPrefs"), written);
  }

  // The recorder has to exist before the third host, which meets the damaged file while it starts.
  LogRecorder log;
  std::vector<uint8_t> damaged = stored;
  damaged.resize(damaged.size() / 2);  // cut off in the middle of a line
  LayerControl broken(0, damaged);
  ASSERT_TRUE(broken.started);
  EXPECT_EQ(broken.Call("ReadPrefs"), none) << "a damaged file starts empty";
  EXPECT_EQ(log.Count(engine::LogType::Error, "PlayerPrefs: the settings file " + broken.PrefsFile().string() + " is damaged"), 1);
  EXPECT_EQ(ReadAll(broken.PrefsFile().string() + ".damaged"), damaged) << "the damaged file is kept aside whole";
  // The file's usual name is free again once the damaged one has been set aside, and stays so
  // until the next save.
  EXPECT_FALSE(fs::exists(broken.PrefsFile()));
  EXPECT_EQ(broken.Call("WritePrefs", true), written);
  // The same settings must give the same bytes. A time stamp or an unstable key order in the file
  // format would break this comparison.
  EXPECT_EQ(ReadAll(broken.PrefsFile()), stored) << "the next save writes a fresh file";
}

}  // namespace
