// Loading the game layer: the update screen's loading steps, where the files are read from and
// how, the signature rule, missing files, a "Start" that fails, and loading again in one process.
// Real Mono runtime, layers compiled by mcs and published by the content tool.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "FaultServer.h"
#include "HotFixTestSupport.h"
#include "TestSupport.h"
#include "content/DataHelperGet.h"
#include "engine/Log.h"
#include "engine/script/ScriptError.h"
#include "engine/plugin/JniBackend.h"
#include "engine/script/ScriptObject.h"
#include "content/ContentSubstitution.h"
#include "content/DataHelperGet.h"
#include "settings/DeploymentSettings.h"
#include "host/HotFixMgr.h"
#include "host/UpdateHandle.h"
#include "scheduling/CoroutineHelper.h"
#include "scheduling/LogThrottle.h"

// The managed runtime keeps its own memory for the life of the process (it is never shut
// down); the sanitizer build's leak check leaves it out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libmonosgen-2.0.so\n" TAVREL_JVM_LSAN_SUPPRESSIONS; }
// This binary runs the plugin's JVM too (HotFixBridge_test.cpp).
extern "C" const char* __lsan_default_options() { return TAVREL_JVM_LSAN_OPTIONS; }

using namespace tavrel::hosttest;
using engine::LogType;
using Tavrel::HotFixMgr;
using tavrel::test::LogRecorder;

namespace {

std::string PackagedLocation(const HostWorld& w, const char* file) {
  return w.StreamingRoot().string() + "/../../BuildData/InnerPackages/" + file;
}

TEST(HotFixLoad, SignedSampleLayerLoadsStartsAndWalksTheUpdateScreenThroughEveryStep) {
  HostWorld w;
  HostWorld::PlaceLayer("SampleGame", w.PackageFolder());
  LogRecorder log;
  w.Boot();
  w.ContentIsCurrent();
  const std::string assembly = PackagedLocation(w, "Data/1003/10031");
  const std::string symbols = PackagedLocation(w, "Data/1003/10032");
  EXPECT_EQ(w.Screen()->Calls(), (std::vector<std::string>{"SetMWarmupVideo", "StartLoad 8", "AddFileMapP " + assembly,
                                                           "AddFileMapP " + symbols, "SetHotLoading"}));

  ASSERT_TRUE(w.StepUntilStarted());
  EXPECT_EQ(log.Count(LogType::Log, "调用开始"), 1);
  EXPECT_EQ(log.Count(LogType::Log, "HotFixDomain: start, 6 preload steps"), 1);
  EXPECT_EQ(log.Count(LogType::Error), 0);
  for (const std::string& file : {assembly, symbols}) {
    const auto reports = w.Screen()->ProgressOf(file);
    ASSERT_FALSE(reports.empty()) << file;
    EXPECT_EQ(reports.back().fraction, 1.0f) << file;
    for (size_t i = 0; i < reports.size(); ++i) {
      EXPECT_FALSE(reports[i].fromMainThread) << "read on a worker: " << file;
      if (i > 0) {
        EXPECT_GT(reports[i].fraction, reports[i - 1].fraction) << file;
      }
    }
  }
  EXPECT_TRUE(HotFixMgrTestAccess::Symbols(*w.Host())) << "outside the release flavour the symbols are kept";

  // One preload step a frame, then the close action: 6 steps and one frame, from the frame
  // after the relays were added.
  w.Step(8);
  EXPECT_TRUE(w.Screen()->Completed());
  EXPECT_EQ(w.Screen()->Counts(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7})) << "0 and 1 while the files are read, then 1 + n";
  EXPECT_FALSE(w.Host()->_resDownLoadPanel->ActiveSelf());
  EXPECT_FALSE(Common::CoroutineHelper::HandleAc) << "the close action is spent";
  const auto calls = w.Screen()->Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "AddFileMapP Preload/6"), 1) << "the layer's own preloads reach the screen";
  EXPECT_EQ(w.Screen()->ProgressOf("Preload/6").size(), 1u);

  // A second report of current content loads nothing again.
  w.ContentIsCurrent();
  w.Step(2);
  EXPECT_EQ(log.Count(LogType::Warning, "the game layer is loaded once per host controller"), 1);
  EXPECT_EQ(w.Screen()->Calls(), calls);
  EXPECT_EQ(log.Count(LogType::Log, "调用开始"), 1);
}

TEST(HotFixLoad, RoutinePathGoesOnWithAnEmptyBufferAndTheSignatureCheckRefusesIt) {
  HostWorld w(1);
  Common::AppConfig::IsResDownLoad = false;
  HostWorld::PlaceLayer("Recorder", w.PackageFolder());
  std::filesystem::remove(w.PackageFolder() / "Data/1003/10031");
  LogRecorder log;
  w.Boot();
  w.ContentIsCurrent();
  // Web requests of file URLs end in the frame after they are sent: assembly, signature, symbols.
  w.Step(4);
  EXPECT_EQ(log.Count(LogType::Warning, "file not found: " + PackagedLocation(w, "Data/1003/10031")), 1);
  EXPECT_EQ(log.Count(LogType::Error), 1);
  EXPECT_EQ(log.Count(LogType::Error, "game layer not loaded: the file is 0 bytes long, the manifest names"), 1);
  EXPECT_FALSE(w.Host()->IsStarted());
}

TEST(HotFixLoad, WhereAndHowTheFilesAreReadFollowsPlatformAndContentUpdate) {
  const struct {
    int platform;
    bool contentUpdate;
    bool downloaded;  // read from the local content folder's URL, else from the package folder
    bool onWorkers;   // else by web requests in a routine of the host
  } cases[] = {
      {1, true, true, true},   {2, true, true, true},    {0, true, false, true},
      {0, false, false, true}, {1, false, false, false}, {2, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "platform " << c.platform << ", content update " << c.contentUpdate);
    HostWorld w(c.platform);
    Common::AppConfig::IsResDownLoad = c.contentUpdate;
    HostWorld::PlaceLayer("Recorder", c.downloaded ? w.DownloadFolder() : w.PackageFolder());
    LogRecorder log;
    w.Boot();
    w.ContentIsCurrent();
    const std::string assembly =
        c.downloaded ? "file://" + w.DownloadFolder().string() + "/Data/1003/10031" : PackagedLocation(w, "Data/1003/10031");
    EXPECT_EQ(w.Screen()->Calls().at(2), "AddFileMapP " + assembly);
    ASSERT_TRUE(w.StepUntilStarted());
    EXPECT_EQ(RecorderLines(log).at(0), "Start");
    const auto reports = w.Screen()->ProgressOf(assembly);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().fromMainThread, !c.onWorkers);
    // Only the worker path reports the read steps 0 and 1 while it reads.
    const std::vector<int32_t> readSteps = c.onWorkers ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{};
    EXPECT_EQ(w.Screen()->Counts(), readSteps);
  }
}

TEST(HotFixLoad, RefusedAssemblyOrManifestEndsLoadingWithOneClearErrorAndTheAppRunsOn) {
  const char* kDiffers = "the file differs from the one the manifest names (changed, damaged or restored with the wrong table)";
  const char* kOtherLength = "the file is ";  // "... N bytes long, the manifest names M ..."
  const char* kBadSignature = "the manifest is refused: the signature does not match (changed, damaged or signed with another key)";
  using Mutation = std::function<void(const HostWorld&)>;
  const auto fileOf = [](const HostWorld& w, const char* file) { return w.PackageFolder() / file; };
  const auto edit = [&](const char* file, std::function<void(std::vector<uint8_t>&)> change) {
    return [=](const HostWorld& w) {
      auto bytes = ReadAll(fileOf(w, file));
      change(bytes);
      WriteAll(fileOf(w, file), bytes);
    };
  };
  const char* kAssembly = "Data/1003/10031";
  const char* kManifest = "Data/1003/layer.manifest";
  const struct {
    const char* name;
    Mutation mutate;
    const char* why;
    const char* where;
  } cases[] = {
      {"one byte changed", edit(kAssembly, [](auto& b) { b[b.size() / 2] ^= 0x01; }), kDiffers, kAssembly},
      {"truncated", edit(kAssembly, [](auto& b) { b.resize(b.size() / 2); }), kOtherLength, kAssembly},
      {"no manifest", [&](const HostWorld& w) { std::filesystem::remove(fileOf(w, kManifest)); }, "the game layer has no manifest", kManifest},
      {"manifest of another layer",
       [&](const HostWorld& w) {
         std::filesystem::copy_file(PublishedContent("ThrowsInStart") / kManifest, fileOf(w, kManifest),
                                    std::filesystem::copy_options::overwrite_existing);
       },
       kOtherLength, kAssembly},
      {"manifest's version raised", edit(kManifest, [](auto& b) { b[std::string(b.begin(), b.end()).find("version ") + 8] = '7'; }),
       kBadSignature, kManifest},
      {"restored with the wrong table",
       [](const HostWorld&) {
         Tavrel::SubstitutionTable identity;
         for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint8_t>(i);
         Tavrel::DataHelperGet::SetTable(identity);
       },
       kDiffers, kAssembly},
      {"8 GB of holes in its place, refused unread", [&](const HostWorld& w) { std::filesystem::resize_file(fileOf(w, kAssembly), uintmax_t{8} << 30); },
       "the file is 8589934592 bytes, more than the", kAssembly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostWorld w;
    HostWorld::PlaceLayer("Recorder", w.PackageFolder());
    c.mutate(w);
    LogRecorder log;
    w.Boot();
    w.ContentIsCurrent();
    ASSERT_TRUE(w.StepUntil([&] { return log.Count(LogType::Error) > 0; }));
    w.Step(30);
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_EQ(log.Count(LogType::Error, std::string("game layer not loaded: ") + c.why), 1);
    EXPECT_EQ(log.Count(LogType::Error, ": " + PackagedLocation(w, c.where)), 1);
    EXPECT_FALSE(log.Contains("调用开始"));
    EXPECT_TRUE(RecorderLines(log).empty());
    EXPECT_FALSE(w.Host()->IsStarted());
    EXPECT_FALSE(w.Screen()->Completed()) << "the app stays on the update screen";
    EXPECT_FALSE(std::filesystem::exists(w.Dir().Path() / "data/LoadedLayerVersion.txt")) << "a refused layer is not recorded";
    EXPECT_EQ(log.Count(LogType::Warning, "is deleted"), 0) << "the files packed with the app are never deleted";
    // The host itself runs on.
    Common::CoroutineHelper::ScriptToHostQueue.push("OnPostProcess");
    w.Step(1);
    EXPECT_TRUE(w.Post()->ActiveSelf());
  }
}

TEST(HotFixLoad, MissingSymbolsStopOnlyABuildThatUsesThem) {
  for (const bool release : {true, false}) {
    SCOPED_TRACE(release ? "release flavour" : "outside the release flavour");
    HostWorld w;
    HostWorld::PlaceLayer("Recorder", w.PackageFolder());
    const auto symbolsFile = w.PackageFolder() / "Data/1003/10032";
    const auto symbolsBytes = ReadAll(symbolsFile);
    std::filesystem::remove(symbolsFile);
    LogRecorder log;
    Tavrel::HostSceneSettings settings;
    settings.mIsOutReleaseBuild = release;
    w.Boot(settings);
    w.ContentIsCurrent();
    const std::string failed = "文件：" + PackagedLocation(w, "Data/1003/10032") + " 加载失败!";
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(w.StepUntil([&] { return log.Contains(failed); }));
    EXPECT_TRUE(log.Contains("加载出错：file not found: " + w.StreamingRoot().string() + "/../../BuildData/InnerPackages/Data/1003/10032"));
    if (release) {
      ASSERT_TRUE(w.StepUntilStarted());
      EXPECT_FALSE(HotFixMgrTestAccess::Symbols(*w.Host())) << "no symbols in the release flavour";
      EXPECT_EQ(log.Count(LogType::Log, failed), 1) << "not read again";
      continue;
    }
    // Read again until it can be: the layer waits, and the failure is not logged at every try.
    w.Step(50);
    EXPECT_FALSE(w.Host()->IsStarted());
    WriteAll(symbolsFile, symbolsBytes);
    ASSERT_TRUE(w.StepUntilStarted());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_LE(log.Count(LogType::Log, failed), 1 + static_cast<int>(seconds)) << "at most once a second";
    EXPECT_TRUE(HotFixMgrTestAccess::Symbols(*w.Host()));
  }
}

// The layer's file as stored, after `change` to its restored bytes (stored again with table A).
void EditRestored(const std::filesystem::path& file, const std::function<void(std::vector<uint8_t>&)>& change) {
  const auto& table = Common::DeploymentSettings::Current().tableA;
  std::vector<uint8_t> plain = Tavrel::DataHelperGet(HotFixMgr::kUpCount, HotFixMgr::kDownCount, table).GetData(ReadAll(file));
  change(plain);
  WriteAll(file, Tavrel::DataHelperGet(HotFixMgr::kUpCount, HotFixMgr::kDownCount, *Tavrel::InvertTable(table)).GetData(plain));
}

// The runtime's symbol reader trusts the offsets in a symbols file: one changed offset beside
// an untouched assembly used to crash the host as soon as a trace was resolved. The manifest
// keeps such a file away from the runtime; the layer runs without file and line.
TEST(HotFixLoad, SymbolsThatFailTheCheckAreLeftOutWithOneWarningAndTheLayerRuns) {
  // The symbols' size follows the build (they name the sources' folder).
  const auto size = std::filesystem::file_size(PublishedContent("ThrowsInStart") / "Data/1003/10032");
  const std::string appended = "the file is " + std::to_string(size + 1) + " bytes long, the manifest names " + std::to_string(size);
  const struct {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change;
    std::string why;
    std::function<void(const std::filesystem::path&)> replace = nullptr;  // the whole file, in place of `change`
  } cases[] = {
      // The symbol file's header holds its method table's offset at byte 68.
      {"method table offset changed",
       [](auto& b) {
         const uint8_t far[4] = {0x00, 0xff, 0xff, 0x7f};
         std::copy(far, far + 4, b.begin() + 68);
       },
       "the file differs from the one the manifest names"},
      {"one byte appended", [](auto& b) { b.push_back(0); }, appended},
      {"8 GB of holes, refused unread", nullptr, "the file is 8589934592 bytes, more than the",
       [](const std::filesystem::path& p) { std::filesystem::resize_file(p, uintmax_t{8} << 30); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostWorld w;
    HostWorld::PlaceLayer("ThrowsInStart", w.PackageFolder());
    if (c.replace)
      c.replace(w.PackageFolder() / "Data/1003/10032");
    else
      EditRestored(w.PackageFolder() / "Data/1003/10032", c.change);
    LogRecorder log;
    w.Boot();
    w.ContentIsCurrent();
    ASSERT_TRUE(w.StepUntil([&] { return log.Count(LogType::Error) > 0; }));
    EXPECT_EQ(log.Count(LogType::Warning), 1);
    EXPECT_EQ(log.Count(LogType::Warning, std::string("the game layer's symbols are not loaded: ") + c.why), 1);
    EXPECT_EQ(log.Count(LogType::Warning, PackagedLocation(w, "Data/1003/10032") + "; its stack traces carry no file and line"), 1);
    EXPECT_FALSE(HotFixMgrTestAccess::Symbols(*w.Host()));
    // The layer ran: its Start failed as it does, and the trace was resolved without the symbols.
    EXPECT_EQ(log.Count(LogType::Error, "save data is damaged"), 1);
    EXPECT_FALSE(log.Contains("ThrowsInStart.cs:"));
  }
  // With its symbols untouched the same layer names the failing line (StartThatFailsLeavesTheLayerNotStarted).
}

// The layers are published as version 1.0.0; the record of the newest one loaded lies in the
// data root.
TEST(HotFixLoad, ALayerOlderThanTheNewestLoadedIsRefusedUnlessDevelopmentAllowsIt) {
  const struct {
    const char* name;
    const char* recorded;  // none: no record yet
    bool allowOlder;
    bool stable;
    bool starts;
    const char* line;            // the one line that says what happened, when one does
    const char* recordAfter;     // the record after the run
  } cases[] = {
      {"first load", nullptr, false, false, true, nullptr, "1.0.0\n"},
      {"same version again", "1.0\n", false, false, true, nullptr, "1.0\n"},
      {"newer than the record", "0.9.7\n", false, false, true, nullptr, "1.0.0\n"},
      {"older than the record", "1.0.1\n", false, false, false,
       "game layer not loaded: the game layer's version 1.0.0 is older than version 1.0.1, which this device has loaded: ", "1.0.1\n"},
      {"older, allowed for development", "2\n", true, false, true,
       "the game layer's version 1.0.0 is older than version 2, which this device has loaded; loaded anyway, as the development setting allows",
       "2\n"},
      {"older, allowed, in the stable flavour", "2\n", true, true, false, "(the stable and release flavours allow no older layer)", "2\n"},
      {"damaged record", "two\n", false, false, true, "the record of the newest game layer loaded is left aside: ", "1.0.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostWorld w;
    HostWorld::PlaceLayer("Recorder", w.PackageFolder());
    const std::filesystem::path record = w.Dir().Path() / "data/LoadedLayerVersion.txt";
    if (c.recorded) w.Dir().Write("data/LoadedLayerVersion.txt", c.recorded);
    LogRecorder log;
    Tavrel::HostSceneSettings settings;
    settings.mAllowOlderLayer = c.allowOlder;
    settings.mIsStableServerBuild = c.stable;
    w.Boot(settings);
    w.ContentIsCurrent();
    if (c.starts) {
      ASSERT_TRUE(w.StepUntilStarted());
      EXPECT_EQ(log.Count(LogType::Error), 0);
      EXPECT_EQ(log.Count(LogType::Warning), c.line ? 1 : 0);
    } else {
      ASSERT_TRUE(w.StepUntil([&] { return log.Count(LogType::Error) > 0; }));
      w.Step(5);
      EXPECT_EQ(log.Count(LogType::Error), 1);
      EXPECT_FALSE(w.Host()->IsStarted());
      EXPECT_FALSE(log.Contains("调用开始"));
    }
    if (c.line) {
      EXPECT_EQ(log.Count(c.starts ? LogType::Warning : LogType::Error, c.line), 1);
    }
    EXPECT_EQ(tavrel::test::ReadFile(record), c.recordAfter);
  }
}

TEST(HotFixLoad, StartThatFailsLeavesTheLayerNotStarted) {
  HostWorld w;
  HostWorld::PlaceLayer("ThrowsInStart", w.PackageFolder());
  LogRecorder log;
  w.Boot();
  w.ContentIsCurrent();
  ASSERT_TRUE(w.StepUntil([&] { return log.Count(LogType::Error) > 0; }));
  EXPECT_EQ(log.Count(LogType::Error, "save data is damaged"), 1);
  EXPECT_TRUE(log.Contains("ThrowsInStart.cs:")) << "its checked symbols give the failing line";
  EXPECT_EQ(log.Count(LogType::Warning), 0);
  EXPECT_EQ(log.Count(LogType::Log, "调用开始"), 1);
  EXPECT_FALSE(w.Host()->IsStarted());
  EXPECT_EQ(w.Host()->GetComponent<Tavrel::UpdateHandleA>(), nullptr) << "no relays: no frames reach the layer";
  w.Host()->OnApplicationPause(true);
  EXPECT_FALSE(w.Host()->IsPaused()) << "no pause change reaches a layer that is not started";
}

TEST(HotFixLoad, LoadingUnloadingAndLoadingAgainLeavesNoManagedObjectHeld) {
  const int before = engine::ScriptObject::LiveCount();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    LogRecorder log;
    HostWorld w;
    HostWorld::PlaceLayer("SampleGame", w.PackageFolder());
    w.Boot({}, /*recordingScreen=*/false);  // the real screen: no update on the desktop, so current at once
    ASSERT_TRUE(w.StepUntilStarted());
    w.Step(10);
    EXPECT_TRUE(log.Contains("update screen: closed"));
    EXPECT_GT(engine::ScriptObject::LiveCount(), before);
    engine::GameObject::Destroy(&w.Host()->GetGameObject());
    w.Step(1);
    EXPECT_EQ(log.Count(LogType::Log, "HotFixDomain: destroyed"), 1);
    EXPECT_EQ(engine::ScriptObject::LiveCount(), before);
    EXPECT_FALSE(log.Contains("still held")) << "every holder was dropped before the unload";
  }
}

TEST(HotFixLoad, WorkerReadTakesTheFileInPiecesWithItsManifestAndLogsFailuresOnceASecond) {
  tavrel::test::TempDir dir;
  std::string content(5000, 'x');
  const auto file = dir.Write("10031", content);
  dir.Write("layer.manifest", std::string(64, 's'));
  struct Screen : Tavrel::UpdateScreenPort {
    Action ac;
    std::vector<float> fractions;
    const Action& CompleteAC() const override { return ac; }
    void SetCompleteAC(Action) override {}
    void SetMWarmupVideo(engine::Transform*) override {}
    void StartLoad(int32_t) override {}
    void SetHotLoading() override {}
    void AddFileMapP(const std::string&) override {}
    void UpdateFileMapP(const std::string&, float f) override { fractions.push_back(f); }
    void UpdateCount(int32_t) override {}
    void Complete() override {}
  } screen;

  HotFixMgrTestAccess::LayerFile buffer;
  buffer.manifestLocation = (dir.Path() / "layer.manifest").string();
  buffer.bytes.assign(9000, 'y');  // left by an earlier attempt: taken from its start
  ASSERT_TRUE(HotFixMgrTestAccess::DownloadElevation(file.string(), buffer, screen.FileReports().get()));
  EXPECT_EQ(std::string(buffer.bytes.begin(), buffer.bytes.end()), content);
  EXPECT_EQ(buffer.manifest.size(), 64u);
  EXPECT_EQ(screen.fractions, (std::vector<float>{1024 / 5000.0f, 2048 / 5000.0f, 3072 / 5000.0f, 4096 / 5000.0f, 1.0f}));

  // A huge file in the manifest's place (sparse, 4 GiB) is read no further than the check
  // needs to refuse it.
  std::filesystem::resize_file(dir.Write("layer.manifest", ""), uint64_t{4} << 30);
  ASSERT_TRUE(HotFixMgrTestAccess::DownloadElevation(file.string(), buffer, nullptr));
  EXPECT_EQ(buffer.manifest.size(), Tavrel::kLayerManifestMaxBytes + 1);
  // So is a huge one from a server; a missing one is no read failure, a failing server is.
  tavrel::test::FaultServer server;
  server.SetRoute("/10031", {.body = content});
  server.SetRoute("/layer.manifest", {.body = std::string(1 << 20, 'm')});
  HotFixMgrTestAccess::LayerFile remote;
  remote.manifestLocation = server.Url("/layer.manifest");
  ASSERT_TRUE(HotFixMgrTestAccess::DownloadElevation(server.Url("/10031"), remote, nullptr));
  EXPECT_EQ(std::string(remote.bytes.begin(), remote.bytes.end()), content);
  EXPECT_EQ(remote.manifest, std::vector<uint8_t>(Tavrel::kLayerManifestMaxBytes + 1, 'm'));
  remote.manifestLocation = server.Url("/none.manifest");
  ASSERT_TRUE(HotFixMgrTestAccess::DownloadElevation(server.Url("/10031"), remote, nullptr));
  EXPECT_TRUE(remote.manifest.empty());
  server.SetRoute("/broken.manifest", {.mode = tavrel::test::FaultServer::Mode::Answer, .body = "boom", .status = 500});
  remote.manifestLocation = server.Url("/broken.manifest");
  EXPECT_FALSE(HotFixMgrTestAccess::DownloadElevation(server.Url("/10031"), remote, nullptr));

  LogRecorder log;
  const std::string missing = (dir.Path() / "gone").string();
  EXPECT_FALSE(HotFixMgrTestAccess::DownloadElevation(missing, buffer, nullptr));
  EXPECT_FALSE(HotFixMgrTestAccess::DownloadElevation(missing, buffer, nullptr));
  EXPECT_EQ(log.Count(LogType::Log, "加载出错：file not found: " + missing), 1);
  EXPECT_EQ(log.Count(LogType::Log, "文件：" + missing + " 加载失败!"), 1);
}

// Local reads go straight to the file, by a plain path or a file URL with escapes; an empty
// file is read whole at once, a missing manifest is no failure, and what cannot be read is
// named in the failure line.
// A downloaded layer file that fails its check is deleted (with one warning), so the next
// update fetches it again instead of trusting it; the others stay.
TEST(HotFixLoad, ADownloadedLayerFileThatFailsItsCheckIsDeletedForTheNextUpdate) {
  const struct {
    const char* name;
    const char* damaged;  // the file changed, which alone goes
    bool starts;
  } cases[] = {
      {"assembly", "Data/1003/10031", false},
      {"manifest", "Data/1003/layer.manifest", false},
      {"symbols", "Data/1003/10032", true},
  };
  const char* files[] = {"Data/1003/10031", "Data/1003/layer.manifest", "Data/1003/10032"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostWorld w(1);
    HostWorld::PlaceLayer("Recorder", w.DownloadFolder());
    auto bytes = ReadAll(w.DownloadFolder() / c.damaged);
    bytes[bytes.size() / 2] ^= 0x01;  // same size: only the check can tell
    WriteAll(w.DownloadFolder() / c.damaged, bytes);
    LogRecorder log;
    w.Boot();
    w.ContentIsCurrent();
    if (c.starts)
      ASSERT_TRUE(w.StepUntilStarted());
    else
      ASSERT_TRUE(w.StepUntil([&] { return log.Count(LogType::Error, "game layer not loaded") > 0; }));
    w.Step(5);
    EXPECT_EQ(log.Count(LogType::Warning, "the damaged " + (w.DownloadFolder() / c.damaged).string() + " is deleted; the next update fetches it again"), 1);
    for (const char* file : files) EXPECT_EQ(std::filesystem::exists(w.DownloadFolder() / file), file != std::string(c.damaged)) << file;
  }
}

TEST(HotFixLoad, LocalReadsTakePathsAndFileUrlsAndNameWhatTheyCannotRead) {
  tavrel::test::TempDir dir;
  const auto file = dir.Write("a b%41/10031", "assembly");
  const auto empty = dir.Write("empty/10031", "");
  const auto manifest = dir.Write("empty/layer.manifest", "manifest");
  ASSERT_EQ(::mkfifo((dir.Path() / "pipe").c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string location;
    std::string manifestLocation;
    std::string bytes;     // on success
    std::string manifest;  // on success
    std::string failure;   // a part of the failure line; empty: success
  } cases[] = {
      {"a plain path with a space and a percent sign", file.string(), manifest.string(), "assembly", "manifest", ""},
      {"its file URL", "file://" + dir.Str() + "/a%20b%2541/10031", "", "assembly", "", ""},
      {"an empty file, with no manifest where one is named", empty.string(), dir.Str() + "/none.manifest", "", "", ""},
      {"a folder", dir.Str(), "", "", "", "is not a plain file"},
      {"a pipe, which no writer ever fills", (dir.Path() / "pipe").string(), "", "", "", "is not a plain file"},
      {"a file URL of another host", "file://elsewhere" + file.string(), "", "", "", "file URL names another host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogRecorder log;
    HotFixMgrTestAccess::LayerFile buffer;
    buffer.manifestLocation = c.manifestLocation;
    buffer.manifest = {'o', 'l', 'd'};
    const bool read = HotFixMgrTestAccess::DownloadElevation(c.location, buffer, nullptr);
    EXPECT_EQ(read, c.failure.empty());
    if (read) {
      EXPECT_EQ(std::string(buffer.bytes.begin(), buffer.bytes.end()), c.bytes);
      EXPECT_EQ(std::string(buffer.manifest.begin(), buffer.manifest.end()), c.manifest);
    } else {
      EXPECT_EQ(log.Count(LogType::Log, "加载出错："), 1);
      EXPECT_TRUE(log.Contains(c.failure));
    }
  }
}

TEST(HotFixLoad, ThrottleLetsOneReportThroughPerIntervalAndCountsTheRest) {
  using Clock = Common::LogThrottle::Clock;
  using std::chrono::milliseconds;
  Common::LogThrottle throttle(std::chrono::seconds(1));
  const Clock::time_point t0{};
  const struct {
    int atMs;
    bool allowed;
    int64_t heldBack;
  } steps[] = {{0, true, 0}, {20, false, 0}, {999, false, 0}, {1000, true, 2}, {1500, false, 0}, {3000, true, 1}, {3001, false, 0}};
  for (const auto& s : steps) {
    int64_t heldBack = -1;
    EXPECT_EQ(throttle.Allow(t0 + milliseconds(s.atMs), heldBack), s.allowed) << s.atMs;
    if (s.allowed) {
      EXPECT_EQ(heldBack, s.heldBack) << s.atMs;
    }
  }
}

}  // namespace
