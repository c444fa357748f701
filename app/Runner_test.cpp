// The program end to end: a stepped run boots, drops the boot scene after half a second
// of frames and exits 0; bad settings stop start-up with one clear line and exit code 2; the
// signed sample layer loads from the package folder, runs, pauses, trades commands with the
// host and goes cleanly; a tampered one is refused while the app runs on, and so is an older
// one than the device has run; a shipping flavour refuses the development key; the script
// debugging service listens on loopback only when asked for, and never in a shipping flavour.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "NginxServer.h"
#include "Runner.h"
#include "S3rverServer.h"
#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/web/BlockingClient.h"
#include "scheduling/ThreadMgr.h"

using tavrel::test::TempDir;

namespace fs = std::filesystem;

namespace {

// The text that follows the first `before` in `text`, up to the next `after`; none when absent.
// (Plain search: std::regex draws false warnings from GCC 12 in optimised sanitizer builds.)
std::optional<std::string> Between(const std::string& text, const std::string& before, const std::string& after) {
  const size_t start = text.find(before);
  if (start == std::string::npos) return std::nullopt;
  const size_t from = start + before.size();
  const size_t end = text.find(after, from);
  if (end == std::string::npos) return std::nullopt;
  return text.substr(from, end - from);
}

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A loopback port no one listens on now.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  close(fd);
  return ntohs(a.sin_port);
}

// The shipped settings with the script debugging service on a port of this test's own, so
// runs in parallel do not meet on one port, and with the given lines of the shipped file
// replaced (the start of the line is matched). Returns the file's path.
std::string SettingsWithDebuggerPort(const TempDir& dir, int port, std::vector<std::pair<std::string, std::string>> replaced = {}) {
  std::string text = tavrel::test::ReadFile(TAVREL_SOURCE_DIR "/config/tavrel.toml");
  replaced.emplace_back("debugger_port = 56000", "debugger_port = " + std::to_string(port));
  for (const auto& [from, to] : replaced) {
    const size_t at = text.find("\n" + from);
    if (at == std::string::npos) {
      ADD_FAILURE() << "the shipped settings have no line " << from;
      continue;
    }
    const size_t end = text.find('\n', at + 1);
    text.replace(at + 1, end - at - 1, to);
  }
  const fs::path file = dir.Write("tavrel.toml", text);
  return file.string();
}

// The output's lines with wall-clock stamps (hh:mm:ss, with or without a fraction) blanked, so
// that two runs can be compared line for line.
std::vector<std::string> LinesWithoutClockStamps(const std::string& output) {
  auto digits = [](const std::string& t, size_t at, size_t n) {
    if (at + n > t.size()) return false;
    for (size_t i = at; i < at + n; ++i)
      if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    return true;
  };
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    for (size_t at = 0; at < line.size(); ++at) {
      if (!(digits(line, at, 2) && line[at + 2] == ':' && digits(line, at + 3, 2) && at + 5 < line.size() && line[at + 5] == ':' &&
            digits(line, at + 6, 2)))
        continue;
      size_t end = at + 8;
      if (end < line.size() && line[end] == '.')
        for (++end; end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]));) ++end;
      line.replace(at, end - at, "hh:mm:ss");
    }
    lines.push_back(line);
  }
  return lines;
}

struct RunResult {
  int exitCode = -1;
  std::string output;
};

RunResult RunCommand(const std::string& commandLine) {
  RunResult r;
  const std::string command = commandLine + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Every run agrees on the consent screen through the pointer, as a first start's user does.
RunResult RunHost(const std::string& args) { return RunCommand(std::string("'") + TAVREL_HOST_BINARY + "' --agree " + args); }

// The program's streaming root under `dir` (dir/app/streaming) with the files the build packs
// with the app (the warm-up clip).
fs::path PackedStreamingRoot(const TempDir& dir) {
  const fs::path root = dir.Path() / "app" / "streaming";
  fs::create_directories(root / "Video");
  fs::copy_file(fs::path(TAVREL_HOST_BINARY).parent_path() / "streaming" / "Video" / "warmup.mp4", root / "Video" / "warmup.mp4",
                fs::copy_options::overwrite_existing);
  fs::copy_file(fs::path(TAVREL_SOURCE_DIR) / "config" / "InnerVersion.txt", root / "InnerVersion.txt", fs::copy_options::overwrite_existing);
  return root;
}

// A deployment of its own under `dir`, as README.md describes it: a key pair made with the
// publisher, the sample layer published with it (at `version`) where the program looks for
// packaged content (dir/BuildData/InnerPackages, above the streaming root dir/app/streaming),
// and the public key in the settings. Returns the flags that run the program on it.
std::string OwnDeployment(const TempDir& dir, const std::string& version, int debuggerPort, std::vector<std::pair<std::string, std::string>> settings = {}) {
  const std::string key = (dir.Path() / "own-key.pem").string();
  const std::string publish = std::string("'") + TAVREL_PUBLISH_BINARY + "' ";
  if (!fs::exists(key)) {
    const RunResult made = RunCommand(publish + "keygen --public-hex --private '" + key + "'");
    EXPECT_EQ(made.exitCode, 0) << made.output;
  }
  const RunResult own = RunCommand(publish + "public-key --key '" + key + "'");
  const std::string publicKey = own.output.substr(0, own.output.find('\n'));
  EXPECT_EQ(publicKey.size(), 64u) << own.output;
  const std::string dll = std::string(TAVREL_SCRIPT_BUILD_DIR) + "/SampleGame/HotFixDomain.dll";
  const RunResult published = RunCommand(publish + "game-layer --settings '" TAVREL_SOURCE_DIR "/config/tavrel.toml' --key '" + key +
                                         "' --assembly '" + dll + "' --symbols '" + dll + ".mdb' --out '" +
                                         (dir.Path() / "BuildData/InnerPackages").string() + "' --layer-version " + version +
                                         " --flavour release");
  EXPECT_EQ(published.exitCode, 0) << published.output;
  PackedStreamingRoot(dir);
  settings.emplace_back("assembly_public_key = ", "assembly_public_key = \"" + publicKey + "\"");
  return "--data-root '" + (dir.Path() / "data").string() + "' --streaming-root '" + (dir.Path() / "app" / "streaming").string() +
         "' --settings '" + SettingsWithDebuggerPort(dir, debuggerPort, settings) + "'";
}

}  // namespace

TEST(Runner, SteppedRunDropsTheBootSceneAfterHalfASecondAndExitsZero) {
  TempDir data;
  const auto r =
      RunHost("--frames 100 --fps 60 --data-root '" + data.Str() + "' --settings '" + SettingsWithDebuggerPort(data, FreePort()) + "'");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("scene \"QuendaWearTV\" loaded at frame 2"), std::string::npos) << r.output;
  const auto frame = Between(r.output, "scene \"Start\" unloaded at frame ", ", time ");
  const auto time = Between(r.output, "scene \"Start\" unloaded at frame " + frame.value_or("") + ", time ", " s");
  ASSERT_TRUE(frame && time) << r.output;
  // The main scene starts in frame 2 (1/30 s); the unload is asked 0.5 s later, in frame 32,
  // and runs at the start of frame 33.
  EXPECT_EQ(*frame, "33");
  EXPECT_NEAR(std::stod(*time), 33.0 / 60, 1e-5);
  EXPECT_TRUE(std::filesystem::is_directory(data.Path()));
}

TEST(Runner, BadStartUpEndsWithOneClearLine) {
  TempDir data;
  const auto missing = RunHost("--frames 1 --data-root '" + data.Str() + "' --settings '" + data.Str() + "/none.toml'");
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.output.find(data.Str() + "/none.toml"), std::string::npos) << missing.output;

  const auto badFlag = RunHost("--frames x");
  EXPECT_EQ(badFlag.exitCode, 2);
  EXPECT_NE(badFlag.output.find("--frames: \"x\" is not a number"), std::string::npos) << badFlag.output;
}

// Two programs on one data root would write the same content and version files at once: while
// one holds the root, a second stops at start-up with one line naming the root and the holder,
// and leaves the root's files alone; once the first is gone the root is free again.
TEST(Runner, ASecondProgramOnADataRootInUseStopsWithOneLine) {
  TempDir data;
  const std::string settings = SettingsWithDebuggerPort(data, FreePort());
  const fs::path root = data.Path() / "data";
  fs::create_directories(root);
  const std::string lockFile = (root / ".tavrel-host.lock").string();
  const int held = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(write(held, "4242\n", 5), 5);
  const std::string args = "--frames 5 --log --data-root '" + root.string() + "' --settings '" + settings + "'";
  const auto second = RunHost(args);
  EXPECT_EQ(second.exitCode, 2) << second.output;
  EXPECT_EQ(Occurrences(second.output, "\n"), 1) << second.output;
  EXPECT_NE(second.output.find("[Error] the data root \"" + root.string() + "\" is in use by another tavrel-host (process 4242)"), std::string::npos)
      << second.output;
  EXPECT_FALSE(fs::exists(root / "MK_log.txt")) << "the holder's log file is not touched";
  close(held);
  const auto after = RunHost(args);
  EXPECT_EQ(after.exitCode, 0) << after.output;
}

// The sample layer comes from the package folder the build publishes it to, two levels above
// the program's streaming root. Its files are read on workers, which the stepped run waits
// for, so the layer starts a few frames into the run; the run's events count from that start.
const char kSampleRunFlags[] = "--frames 300 --fps 60 --log --command-at 11:Hello --pause-at 50 --resume-at 150";

TEST(Runner, SignedSampleLayerRunsTradesCommandsPausesOnceAndGoesCleanly) {
  TempDir data;
  const auto r = RunHost(std::string(kSampleRunFlags) + " --data-root '" + data.Str() + "' --settings '" +
                         SettingsWithDebuggerPort(data, FreePort()) + "'");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  for (const char* once :
       {"调用开始", "HotFixDomain: start, 6 preload steps", "update screen: closed", "HotFixDomain: command Hello",
        "script-to-host command \"OnPostProcess\"", "script-to-host command \"OffPostProcess\"", "HotFixDomain: warm-up video ready",
        "HotFixDomain: warm-up video shows its first frame", "HotFixDomain: warm-up video finished",
        "HotFixDomain: the log collector knows the user as sample player", "HotFixDomain: paused",
        "HotFixDomain: resumed", "HotFixDomain: destroyed",
        "script domain of the game layer unloaded", "managed objects still held at exit: 0"}) {
    EXPECT_EQ(Occurrences(r.output, once), 1) << once << "\n" << r.output;
  }
  for (const char* never : {"[Error]", "[Warning]", "still held 1", "加载失败"})
    EXPECT_EQ(Occurrences(r.output, never), 0) << never << "\n" << r.output;
  // Every frame from the close to the quit but the 100 paused ones reached the layer.
  const auto played = Between(r.output, "HotFixDomain: quit after ", " s of play");
  const auto started = Between(r.output, "the game layer started in frame ", "\n");
  ASSERT_TRUE(played && started) << r.output;
  // After the update screen's quarter-second start and the two presses on the consent screen,
  // the stepped run waits for the reads.
  EXPECT_LE(std::stol(*started), 60) << "the stepped run waits for the reads";
  EXPECT_GT(std::stod(*played), 100.0 / 60) << r.output;
  EXPECT_LT(std::stod(*played), (300.0 - 100) / 60) << r.output;
  EXPECT_LT(r.output.find("HotFixDomain: quit after"), r.output.find("HotFixDomain: destroyed"));
  // The run leaves its log file under the data root, the game layer's lines among its entries.
  const std::string logFile = tavrel::test::ReadFile(data.Path() / "MK_log.txt");
  EXPECT_NE(logFile.find("Log: HotFixDomain: command Hello\n\n"), std::string::npos) << logFile;
}

namespace {

// Two runs with the same flags and content, the second in a fresh data root at the same place.
std::array<RunResult, 2> RunTwiceFromAFreshDataRoot(const TempDir& dir, const std::string& flags) {
  const std::string settings = SettingsWithDebuggerPort(dir, FreePort());
  const fs::path data = dir.Path() / "data";
  std::array<RunResult, 2> runs;
  for (RunResult& r : runs) {
    fs::remove_all(data);
    r = RunHost(flags + " --data-root '" + data.string() + "' --settings '" + settings + "'");
  }
  return runs;
}

}  // namespace

// Same flags and content, same log.
TEST(Runner, ASteppedRunRepeatsFrameForFrame) {
  TempDir dir;
  std::vector<std::string> runs[2];
  const auto results = RunTwiceFromAFreshDataRoot(dir, kSampleRunFlags);
  for (size_t run = 0; run < 2; ++run) {
    auto& lines = runs[run];
    const RunResult& r = results[run];
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_NE(r.output.find("the game layer started in frame"), std::string::npos) << r.output;
    lines = LinesWithoutClockStamps(r.output);
  }
  for (size_t i = 0; i < std::max(runs[0].size(), runs[1].size()); ++i) {
    EXPECT_EQ(i < runs[0].size() ? runs[0][i] : "(none)", i < runs[1].size() ? runs[1][i] : "(none)") << "line " << i + 1;
  }
}

// The embedded JVM's band simulator: its motion reaches the sample layer every second of a
// stepped run, and the flags' plugin events travel the device's path into the layer.
TEST(Runner, TheSimulatedBandsMotionAndEventsReachTheSampleLayer) {
  TempDir data;
  const auto r = RunHost("--frames 300 --fps 60 --log --plugin-event-at 5:QuendaApplicationDidEnterBackgroundCallback:"
                         " --plugin-event-at 65:QuendaApplicationDidBecomeActiveCallback: --plugin-event-at 70:QuendaApplicationCallStateCallback:1"
                         " --plugin-event-at 71:NoSuchCallback:x --data-root '" +
                         data.Str() + "' --settings '" + SettingsWithDebuggerPort(data, FreePort()) + "'");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  for (const char* once : {"进入后台", "HotFixDomain: paused", "返回前台", "HotFixDomain: resumed", "来电或接听电话",
                           "host-to-script command \"TelePhone\"", "unknown callback \"NoSuchCallback\""}) {
    EXPECT_EQ(Occurrences(r.output, once), 1) << once << "\n" << r.output;
  }
  EXPECT_LT(r.output.find("HotFixDomain: paused"), r.output.find("HotFixDomain: resumed"));
  // 50 readings a second; the first second holds the one in the background (time scale 0).
  EXPECT_GE(Occurrences(r.output, "HotFixDomain: 50 motion samples in the last second"), 2) << r.output;
  EXPECT_EQ(Occurrences(r.output, "[Warning]"), 1) << r.output;  // the unknown callback
  EXPECT_EQ(Occurrences(r.output, "[Error]"), 0) << r.output;
}

// The platform's back button pressed through the simulated band's plugin reaches the action
// the sample layer stored in HandleSDK.OnBackAction, once, on the main thread (where the
// action's own calls of the bridge are allowed).
TEST(Runner, TheBackButtonThroughThePluginRunsTheLayersBackAction) {
  TempDir data;
  const auto r = RunHost("--frames 200 --fps 60 --log --plugin-event-at 150:OnBackPressed: --data-root '" + data.Str() + "' --settings '" +
                         SettingsWithDebuggerPort(data, FreePort()) + "'");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(Occurrences(r.output, "HotFixDomain: back button"), 1) << r.output;
  EXPECT_EQ(Occurrences(r.output, "main thread only"), 0) << r.output;
  EXPECT_EQ(Occurrences(r.output, "[Exception]"), 0) << r.output;
}

TEST(Runner, WithoutThePluginOrItsRecordingTheAppRunsOn) {
  TempDir data;
  const std::string roots = " --data-root '" + data.Str() + "' --settings '" + SettingsWithDebuggerPort(data, FreePort()) + "'";
  const auto none = RunHost("--frames 120 --no-plugin" + roots);
  ASSERT_EQ(none.exitCode, 0) << none.output;
  EXPECT_EQ(Occurrences(none.output, "no platform plugin in this run"), 2) << none.output;
  EXPECT_EQ(Occurrences(none.output, "HotFixDomain: 0 motion samples in the last second"), 1) << none.output;
  const auto missing = RunHost("--frames 120 --motion-recording '" + data.Str() + "/none.csv'" + roots);
  ASSERT_EQ(missing.exitCode, 0) << missing.output;
  EXPECT_EQ(Occurrences(missing.output, "the band simulator plays no motion"), 1) << missing.output;
  EXPECT_EQ(Occurrences(missing.output, "[Error]"), 0) << missing.output;
}

// The update flow in a stepped run: the check and the downloads from a content server on
// loopback land in the same frames every run, so two runs log the same lines, and the game
// layer that came with the content starts from the local content folder.
TEST(Runner, ASteppedUpdateFromALoopbackServerRepeatsFrameForFrame) {
  TempDir content, tree, streaming, dir;
  for (int i = 0; i < 40; ++i) content.Write("small/" + std::to_string(i) + ".bin", std::string(1000 + 1997 * i, static_cast<char>('a' + i % 26)));
  fs::create_directories(content.Path() / "1003");
  for (const char* file : {"10031", "10032", "layer.manifest"})
    fs::copy_file(fs::path(TAVREL_PACKAGE_DIR) / "Data/1003" / file, content.Path() / "1003" / file);
  auto publish = [](const std::string& args) {
    return std::system((std::string("'") + TAVREL_PUBLISH_BINARY + "' " + args + " >/dev/null").c_str()) == 0;
  };
  ASSERT_TRUE(publish("tree --in '" + content.Str() + "' --out '" + tree.Str() + "' --res-ver 1 --show-ver 1.0.0"));
  ASSERT_TRUE(publish("inner-version --out '" + streaming.Str() + "/InnerVersion.txt' --res-ver 1 --show-ver 1.0.0"));
  tavrel::test::NginxServer nginx(tree.Path());
  const fs::path data = dir.Path() / "data";
  std::vector<std::string> runs[2];
  for (auto& lines : runs) {
    fs::remove_all(data);
    const auto r = RunHost("--frames 300 --platform 1 --no-plugin --content " + nginx.Url("") + " --data-root '" + data.string() +
                           "' --streaming-root '" + streaming.Str() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_NE(r.output.find("下载完成"), std::string::npos) << r.output;
    ASSERT_NE(r.output.find("the game layer started in frame"), std::string::npos) << r.output;
    lines = LinesWithoutClockStamps(r.output);
  }
  for (size_t i = 0; i < std::max(runs[0].size(), runs[1].size()); ++i) {
    EXPECT_EQ(i < runs[0].size() ? runs[0][i] : "(none)", i < runs[1].size() ? runs[1][i] : "(none)") << "line " << i + 1;
  }
}

TEST(Runner, TheStampBlankerLeavesOtherNumbersAlone) {
  EXPECT_EQ(LinesWithoutClockStamps("[12:03:59.125] a 1:2:3\nat 23:59:60 s 12:345\n"),
            (std::vector<std::string>{"[hh:mm:ss] a 1:2:3", "at hh:mm:ss s 12:345"}));
}

// The stepped loop in this process, with the worker pool: a frame waits for a task scheduled
// before it, so the task's completion lands in the first frame; a task stuck past the limit is
// reported once, and the frames after it do not wait again.
TEST(Runner, SteppedFramesWaitForWorkersAndReportAWaitPastItsLimitOnce) {
  tavrel::test::EngineHarness harness;
  auto* pool = engine::GameObject::Create("Helpers")->AddComponent<Common::ThreadMgr>();
  tavrel::test::LogRecorder log;
  Tavrel::RunnerFlags flags;
  flags.waitLimit = 0.05;

  int64_t deliveredIn = -1;
  const int64_t before = engine::Time::FrameCount();
  pool->ThreadFunc(
      [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // work that outlasts a frame's own time
        return true;
      },
      0, [&](int32_t) { deliveredIn = engine::Time::FrameCount(); }, false, 0);
  Tavrel::RunSteppedFrames(harness.Engine(), flags, 3, 60);
  EXPECT_EQ(deliveredIn, before + 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 0);

  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  pool->ThreadFunc([gate] { return gate.wait_for(std::chrono::seconds(10)) == std::future_status::ready; }, 0, nullptr, false, 0);
  Tavrel::RunSteppedFrames(harness.Engine(), flags, 5, 60);
  open.set_value();
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning,
                      "before frame 1: still waiting after 0.05 s for 1 worker task; later frames do not wait, so this run is not reproducible"),
            1);
}

TEST(Runner, TamperedLayerFilesAreRefusedWithOneClearLineAndTheAppRunsOn) {
  for (const char* file : {"10031", "10032"}) {
    SCOPED_TRACE(file);
    const bool assembly = std::string(file) == "10031";
    TempDir dir;
    PackedStreamingRoot(dir);
    fs::create_directories(dir.Path() / "BuildData");
    fs::copy(TAVREL_PACKAGE_DIR, dir.Path() / "BuildData" / "InnerPackages", fs::copy_options::recursive);
    const fs::path tampered = dir.Path() / "BuildData/InnerPackages/Data/1003" / file;
    std::string bytes = tavrel::test::ReadFile(tampered);
    bytes[bytes.size() / 2] ^= 0x20;
    std::ofstream(tampered, std::ios::binary | std::ios::trunc) << bytes;

    const auto r = RunHost("--frames 120 --data-root '" + (dir.Path() / "data").string() + "' --streaming-root '" +
                           (dir.Path() / "app" / "streaming").string() + "' --settings '" + SettingsWithDebuggerPort(dir, FreePort()) + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Occurrences(r.output, "scene \"Start\" unloaded at frame"), 1) << "the app runs on";
    if (assembly) {
      EXPECT_EQ(Occurrences(r.output, "[Error]"), 1) << r.output;
      EXPECT_EQ(Occurrences(r.output, "[Error] game layer not loaded: the file differs from the one the manifest names"), 1) << r.output;
      EXPECT_EQ(Occurrences(r.output, "调用开始"), 0) << r.output;
      EXPECT_EQ(Occurrences(r.output, "HotFixDomain:"), 0) << r.output;
      EXPECT_EQ(Occurrences(r.output, "update screen: closed"), 0) << "the app stays on the update screen";
    } else {
      EXPECT_EQ(Occurrences(r.output, "[Error]"), 0) << r.output;
      EXPECT_EQ(Occurrences(r.output, "[Warning]"), 1) << r.output;
      EXPECT_EQ(Occurrences(r.output, "[Warning] the game layer's symbols are not loaded: the file differs from the one the manifest names"), 1)
          << r.output;
      EXPECT_EQ(Occurrences(r.output, "update screen: closed"), 1) << "the layer runs without its symbols";
    }
  }
}

// The stable and release flavours ship to users: the development key, whose private half is
// in the repository, stops them at start-up; a deployment's own key runs them.
TEST(Runner, AShippingFlavourRefusesTheDevelopmentKeyAndRunsWithTheDeploymentsOwn) {
  for (const char* flavour : {"stable", "release"}) {
    SCOPED_TRACE(flavour);
    TempDir dir;
    const std::string settings = SettingsWithDebuggerPort(dir, FreePort());
    const auto refused = RunHost(std::string("--frames 10 --flavour ") + flavour + " --data-root '" + dir.Str() + "/data' --settings '" + settings + "'");
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_EQ(Occurrences(refused.output, "\n"), 1) << "one line: " << refused.output;
    EXPECT_NE(refused.output.find(settings + ":"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find(": key 'script_domain.assembly_public_key': the development content key"), std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find(std::string("a build in the ") + flavour + " flavour"), std::string::npos) << refused.output;

    const auto own = RunHost(std::string("--frames 60 --flavour ") + flavour + " " + OwnDeployment(dir, "1.0.0", FreePort()));
    EXPECT_EQ(own.exitCode, 0) << own.output;
    EXPECT_EQ(Occurrences(own.output, "HotFixDomain: start, 6 preload steps"), 1) << own.output;
  }
}

// A device that has run version 2 of the layer refuses version 1 later, with one line; the
// development flag lets it load, outside the shipping flavours only.
TEST(Runner, AnOlderLayerThanTheDeviceHasRunIsRefused) {
  TempDir dir;
  const std::string port = std::to_string(FreePort());
  const auto newer = RunHost("--frames 60 " + OwnDeployment(dir, "2.0", std::stoi(port)));
  ASSERT_EQ(newer.exitCode, 0) << newer.output;
  ASSERT_EQ(Occurrences(newer.output, "HotFixDomain: start"), 1) << newer.output;
  EXPECT_EQ(tavrel::test::ReadFile(dir.Path() / "data/LoadedLayerVersion.txt"), "2.0\n");

  const std::string older = OwnDeployment(dir, "1.9.9", std::stoi(port));
  const struct {
    const char* flags;
    bool loads;
    const char* line;
  } runs[] = {
      {"", false, "[Error] game layer not loaded: the game layer's version 1.9.9 is older than version 2.0, which this device has loaded"},
      {"--allow-older-layer --flavour stable", false, "(the stable and release flavours allow no older layer)"},
      {"--allow-older-layer", true, "[Warning] the game layer's version 1.9.9 is older than version 2.0, which this device has loaded; loaded anyway"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.flags);
    const auto r = RunHost(std::string("--frames 60 ") + run.flags + " " + older);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Occurrences(r.output, run.line), 1) << r.output;
    EXPECT_EQ(Occurrences(r.output, "[Error]") + Occurrences(r.output, "[Warning]"), 1) << r.output;
    EXPECT_EQ(Occurrences(r.output, "HotFixDomain: start"), run.loads ? 1 : 0) << r.output;
    EXPECT_EQ(tavrel::test::ReadFile(dir.Path() / "data/LoadedLayerVersion.txt"), "2.0\n") << "the record never goes back";
  }
}

// The service is off unless the settings or --debugger ask for it, and a shipping flavour
// refuses the request with one line. The runtime's start line says whether it runs.
TEST(Runner, DebuggingServiceRunsOnlyWhenAskedForAndNeverInAShippingFlavour) {
  const struct {
    const char* flavour;
    bool flag;
    bool setting;
    const char* refusal;  // the warning, when the request is refused
  } cases[] = {
      {"test", false, false, nullptr},
      {"stable", true, false, "the script debugging service is not started (asked for by --debugger): the stable flavour ships to users"},
      {"release", false, true, "the script debugging service is not started (asked for by key 'script_domain.debugger' of "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flavour) + (c.flag ? " --debugger" : "") + (c.setting ? " debugger = true" : ""));
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> settings;
    if (c.setting) settings.emplace_back("debugger_port = 56000", "debugger = true\ndebugger_port = 56000");
    const int port = FreePort();
    const auto r = RunHost(std::string("--frames 30 --flavour ") + c.flavour + (c.flag ? " --debugger " : " ") +
                           OwnDeployment(dir, "1.0.0", port, settings));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Occurrences(r.output, "script runtime started (JIT)"), 1) << "no debugging service\n" << r.output;
    EXPECT_EQ(Occurrences(r.output, "[Warning]"), c.refusal ? 1 : 0) << r.output;
    if (c.refusal) {
      EXPECT_EQ(Occurrences(r.output, c.refusal), 1) << r.output;
    }
  }
}

// Runs the program on the real clock and, once its layer has started, knocks at the
// debugging service's port with the debugger protocol's handshake.
TEST(Runner, DebuggingServiceAskedForOutsideTheShippingFlavoursListensOnLoopback) {
  for (const bool byFlag : {true, false}) {
    SCOPED_TRACE(byFlag ? "--debugger" : "debugger = true");
    TempDir data;
    const int port = FreePort();
    std::vector<std::pair<std::string, std::string>> settings;
    if (!byFlag) settings.emplace_back("debugger_port = 56000", "debugger = true\ndebugger_port = 56000");
    const std::string command = std::string("'") + TAVREL_HOST_BINARY + "' --agree --seconds 3 --flavour test" + (byFlag ? " --debugger" : "") +
                                " --data-root '" + data.Str() + "' --settings '" + SettingsWithDebuggerPort(data, port, settings) + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char line[4096];
    while (output.find("调用开始") == std::string::npos && fgets(line, sizeof line, pipe)) output += line;
    ASSERT_NE(output.find("调用开始"), std::string::npos) << output;

    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    EXPECT_TRUE(connected);
    if (connected) {
      const char handshake[] = "DWP-Handshake";
      ASSERT_EQ(send(fd, handshake, sizeof handshake - 1, 0), static_cast<ssize_t>(sizeof handshake - 1));
      char answer[sizeof handshake - 1] = {};
      size_t got = 0;
      while (got < sizeof answer) {
        const ssize_t n = recv(fd, answer + got, sizeof answer - got, 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      EXPECT_EQ(std::string(answer, got), "DWP-Handshake") << "the runtime's debugger answers";
    }
    close(fd);
    while (fgets(line, sizeof line, pipe)) output += line;
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_EQ(Occurrences(output, "debugging service on 127.0.0.1:" + std::to_string(port)), 1) << output;
  }
}

TEST(Runner, InterpreterRunsTheLayerOnTheIosPlatformCode) {
  TempDir data, tree;
  // Content update on: the check downloads the layer into the local content folder from a
  // server tree the publisher made (the public server of the test flavour, over TLS), and the
  // layer is read from there.
  const std::string publish = std::string("'") + TAVREL_PUBLISH_BINARY + "' ";
  const RunResult published = RunCommand(publish + "tree --in '" + std::string(TAVREL_PACKAGE_DIR) + "/Data' --out '" + tree.Str() +
                                         "/boxing' --res-ver 1 --show-ver 1.0.0 --platform IOS");
  ASSERT_EQ(published.exitCode, 0) << published.output;
  const tavrel::test::TlsFiles tls = tavrel::test::MakeSelfSignedCertificate(data.Path());
  tavrel::test::NginxServer nginx(tree.Path(), tls);
  std::string server = nginx.HttpsUrl("boxing");
  const std::string settings =
      SettingsWithDebuggerPort(data, FreePort(),
                               {{"public_server = \"https://content.example.com/boxing\"", "public_server = \"" + server + "\""},
                                {"# [tls]", "[tls]"}, {"# ca_bundle = \"/etc/tavrel/ca.pem\"", "ca_bundle = \"" + tls.certificate.string() + "\""}});
  const auto r = RunHost("--frames 120 --platform 2 --flavour test --data-root '" + data.Str() + "' --settings '" + settings + "'");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(Occurrences(r.output, "update screen: 下载完成！"), 1) << r.output;
  EXPECT_EQ(Occurrences(r.output, "script runtime started (interpreter"), 1) << r.output;
  EXPECT_EQ(Occurrences(r.output, "HotFixDomain: start, 6 preload steps"), 1) << r.output;
  EXPECT_EQ(Occurrences(r.output, "HotFixDomain: destroyed"), 1) << r.output;
}

namespace {

// The whole update flow of the program: the sample content published as a server tree by the
// publisher, served by nginx; the host (Android edition) checks, downloads every file into its
// content folder, then loads the layer from there. A second start finds nothing to download.
TEST(Runner, UpdatesItsContentFromTheContentServerBeforeTheLayerStarts) {
  TempDir data, streaming, tree;
  const std::string publish = std::string("'") + TAVREL_PUBLISH_BINARY + "' ";
  const RunResult published =
      RunCommand(publish + "tree --in '" + std::string(TAVREL_PACKAGE_DIR) + "/Data' --out '" + tree.Str() + "' --res-ver 1 --show-ver 1.0.2");
  ASSERT_EQ(published.exitCode, 0) << published.output;
  const RunResult inner = RunCommand(publish + "inner-version --out '" + streaming.Str() + "/InnerVersion.txt' --res-ver 1 --show-ver 1.0.0");
  ASSERT_EQ(inner.exitCode, 0) << inner.output;
  tavrel::test::NginxServer nginx(tree.Path());
  const std::string url = nginx.Url("");
  const std::string args = "--frames 240 --platform 1 --no-plugin --content '" + url + "' --data-root '" + data.Str() + "' --streaming-root '" +
                           streaming.Str() + "' --settings '" + SettingsWithDebuggerPort(data, FreePort()) + "'";
  const auto first = RunHost(args);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(Occurrences(first.output, "update screen: 资源包下载中"), 1) << first.output;
  EXPECT_EQ(Occurrences(first.output, "update screen: 下载完成！"), 1) << first.output;
  EXPECT_LT(first.output.find("version text \"ver  1.0.0\""), first.output.find("version text \"ver  1.0.2\""))
      << "the packed display version, then the server's: " << first.output;
  EXPECT_EQ(Occurrences(first.output, "HotFixDomain: start"), 1) << first.output;
  for (const char* file : {"1003/10031", "1003/10032", "1003/layer.manifest"})
    EXPECT_EQ(tavrel::test::ReadFile(data.Path() / "Android/Data" / file), tavrel::test::ReadFile(tree.Path() / "Android/1/Data" / file)) << file;

  const auto second = RunHost(args);
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(Occurrences(second.output, "update screen: 资源包下载中"), 0) << "nothing changed: " << second.output;
  EXPECT_EQ(Occurrences(second.output, "update screen: 下载完成！"), 1) << second.output;
  EXPECT_EQ(Occurrences(second.output, "HotFixDomain: start"), 1) << second.output;
}

// After a good update the server breaks, as a player's device meets it: a login page for the
// version file, no server at all, or a newer content whose game layer is signed with another
// key. The player still gets into the game, on the content already on the device, which stays
// byte for byte; the log says why in one line, and no download is reported as done.
TEST(Runner, AfterAGoodUpdateABrokenServerStillLetsThePlayerInOnTheContentHere) {
  TempDir dir;
  const std::string publish = std::string("'") + TAVREL_PUBLISH_BINARY + "' ";
  const fs::path tree = dir.Path() / "tree", streaming = dir.Path() / "streaming", good = dir.Path() / "good";
  ASSERT_EQ(RunCommand(publish + "tree --in '" + std::string(TAVREL_PACKAGE_DIR) + "/Data' --out '" + tree.string() + "' --res-ver 1 --show-ver 1.0.2").exitCode, 0);
  ASSERT_EQ(RunCommand(publish + "inner-version --out '" + streaming.string() + "/InnerVersion.txt' --res-ver 1 --show-ver 1.0.0").exitCode, 0);
  const std::string settings = SettingsWithDebuggerPort(dir, FreePort());
  auto run = [&](const std::string& content, const fs::path& data) {
    return RunHost("--frames 900 --platform 1 --no-plugin --content '" + content + "' --data-root '" + data.string() + "' --streaming-root '" +
                   streaming.string() + "' --settings '" + settings + "'");
  };
  {
    tavrel::test::NginxServer nginx(tree);
    const auto first = run(nginx.Url(""), good);
    ASSERT_EQ(Occurrences(first.output, "HotFixDomain: start"), 1) << first.output;
  }
  const char* layer[] = {"1003/10031", "1003/10032", "1003/layer.manifest"};
  const struct {
    const char* name;
    std::function<void(const fs::path& rowTree)> breakIt;
    bool serverGone;
    const char* why;
  } rows[] = {
      {"LoginPageForTheVersionFile",
       [](const fs::path& t) { std::ofstream(t / "Android/1/Data/version.txt", std::ios::trunc) << "<html><body>Please sign in</body></html>\n"; },
       false, "update check: 3 checks in a row failed; the game starts on the content already on this device (display version 1.0.2)"},
      {"NoServer", [](const fs::path&) {}, true,
       "update check: 3 checks in a row failed; the game starts on the content already on this device (display version 1.0.2)"},
      {"NewerLayerSignedWithAnotherKey",
       [&](const fs::path& t) {
         const std::string key = (dir.Path() / "other-key.pem").string();
         if (!fs::exists(key)) ASSERT_EQ(RunCommand(publish + "keygen --private '" + key + "'").exitCode, 0);
         const std::string dll = std::string(TAVREL_SCRIPT_BUILD_DIR) + "/SampleGame/HotFixDomain.dll";
         const fs::path other = dir.Path() / "other";
         ASSERT_EQ(RunCommand(publish + "game-layer --settings '" TAVREL_SOURCE_DIR "/config/tavrel.toml' --key '" + key + "' --assembly '" + dll +
                              "' --symbols '" + dll + ".mdb' --out '" + other.string() + "' --layer-version 1.0.9 --flavour none")
                       .exitCode,
                   0);
         ASSERT_EQ(RunCommand(publish + "tree --in '" + other.string() + "/Data' --out '" + t.string() + "' --res-ver 1 --show-ver 1.0.3").exitCode, 0);
       },
       false, "update check: the server's game layer is refused; the game starts on the content already on this device (display version 1.0.2)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path rowTree = dir.Path() / (std::string(row.name) + "-tree"), data = dir.Path() / (std::string(row.name) + "-data");
    fs::copy(tree, rowTree, fs::copy_options::recursive);
    fs::copy(good, data, fs::copy_options::recursive);
    fs::remove(data / ".tavrel-host.lock");
    row.breakIt(rowTree);
    tavrel::test::NginxServer nginx(rowTree);
    const auto r = run(row.serverGone ? "http://127.0.0.1:" + std::to_string(FreePort()) : nginx.Url(""), data);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Occurrences(r.output, row.why), 1) << r.output;
    EXPECT_EQ(Occurrences(r.output, "update screen: 下载完成！"), 0) << r.output;
    EXPECT_EQ(Occurrences(r.output, "HotFixDomain: start"), 1) << r.output;
    EXPECT_EQ(Occurrences(r.output, "game layer not loaded"), 0) << r.output;
    for (const char* file : layer)
      EXPECT_EQ(tavrel::test::ReadFile(data / "Android/Data" / file), tavrel::test::ReadFile(tree / "Android/1/Data" / file)) << file;
  }
}

}  // namespace

namespace {

// The sample workout in a stepped run on the simulated band's recording: two runs log the same
// punches and scores; every punch found is one the recording holds, of the kind its main axis
// says (jab x, hook y, uppercut z), and none of the first pass through it is missed; the final
// figures add up from the lines before them.
struct RecordedReading {
  long stamp;
  double linear[3];  // acceleration beyond gravity (z holds it at rest)
};

std::vector<RecordedReading> ReadRecording(const std::string& path) {
  std::vector<RecordedReading> readings;
  std::istringstream in(tavrel::test::ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    RecordedReading r{};
    double a[3];
    if (std::sscanf(line.c_str(), "%ld,%lf,%lf,%lf", &r.stamp, &a[0], &a[1], &a[2]) != 4) continue;
    r.linear[0] = a[0];
    r.linear[1] = a[1];
    r.linear[2] = a[2] - 9.81;
    readings.push_back(r);
  }
  return readings;
}

// The axis that swung furthest in the readings of (from, to]: 0 x, 1 y, 2 z.
int MainAxis(const std::vector<RecordedReading>& readings, long from, long to) {
  double furthest[3] = {0, 0, 0};
  for (const RecordedReading& r : readings)
    if (r.stamp > from && r.stamp <= to)
      for (int axis = 0; axis < 3; ++axis) furthest[axis] = std::max(furthest[axis], std::abs(r.linear[axis]));
  return static_cast<int>(std::max_element(furthest, furthest + 3) - furthest);
}

// Movements in the recording: runs of readings beyond 5 m/s² with less than 300 ms between
// them, reaching beyond 20.
int Movements(const std::vector<RecordedReading>& readings) {
  int movements = 0;
  long lastActive = -1000;
  bool counted = false;
  for (const RecordedReading& r : readings) {
    const double size = std::max({std::abs(r.linear[0]), std::abs(r.linear[1]), std::abs(r.linear[2])});
    if (size < 5) continue;
    if (r.stamp - lastActive >= 300) counted = false;
    lastActive = r.stamp;
    if (size > 20 && !counted) {
      ++movements;
      counted = true;
    }
  }
  return movements;
}

}  // namespace

TEST(Runner, TheSampleWorkoutScoresTheBandsRecordingAlikeInEveryRun) {
  TempDir dir;
  std::vector<std::string> runs[2];
  const auto results = RunTwiceFromAFreshDataRoot(dir, "--frames 2400 --fps 60");
  for (size_t run = 0; run < 2; ++run) {
    auto& lines = runs[run];
    const RunResult& r = results[run];
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);)
      if (line.find("HotFixDomain: ") != std::string::npos &&
          (line.find(" ms, power ") != std::string::npos || line.find("punches: ") != std::string::npos || line.find("round starts") != std::string::npos))
        lines.push_back(line.substr(line.find("HotFixDomain: ")));
  }
  ASSERT_EQ(runs[0], runs[1]);

  const std::vector<RecordedReading> recording = ReadRecording(TAVREL_MOTION_RECORDING);
  ASSERT_GT(recording.size(), 100u);
  const long span = recording.back().stamp - recording.front().stamp + 20;
  const char* kinds[] = {"jab", "hook", "uppercut"};
  int thrownInFirstPass = 0, thrownInRound = 0, points = 0, perfect = 0, misses = 0;
  bool inRound = false;
  std::string finalLine;
  for (const std::string& line : runs[0]) {
    if (line.find("round starts") != std::string::npos) inRound = true;
    if (line.find("workout over") != std::string::npos) {
      finalLine = line;
      inRound = false;
    }
    char kind[16];
    long stamp;
    if (std::sscanf(line.c_str(), "HotFixDomain: %15s at %ld ms", kind, &stamp) == 2) {
      const long inPass = stamp % span;
      EXPECT_STREQ(kind, kinds[MainAxis(recording, inPass - 500, inPass)]) << line;
      if (stamp < span) ++thrownInFirstPass;
      if (inRound) ++thrownInRound;
    }
    if (const auto plus = Between(line, " +", ",")) points += std::stoi(*plus);
    perfect += Occurrences(line, "(perfect ");
    misses += Occurrences(line, "(missed: ");
  }
  EXPECT_EQ(thrownInFirstPass, Movements(recording));
  ASSERT_FALSE(finalLine.empty()) << "the round ends within the run";
  EXPECT_EQ(Between(finalLine, "punches: ", " "), std::to_string(thrownInRound)) << finalLine;
  EXPECT_EQ(Between(finalLine, "score: ", ","), std::to_string(points)) << finalLine;
  EXPECT_EQ(Between(finalLine, ", perfect ", ","), std::to_string(perfect)) << finalLine;
  EXPECT_EQ(Between(finalLine, ", missed ", ","), std::to_string(misses)) << finalLine;
  // The recording's punches come in the combination's order, but its loop breaks the order
  // once a pass: the run shows hits and misses both.
  EXPECT_GT(perfect, 0);
  EXPECT_GT(misses, 0);
}

// The whole way of `./dev run`: the sample content and the game's extra file served on
// loopback, the Android edition updates, loads the game, and the workout goes with the band:
// started, held by a call and resumed, held by the back button and ended by a second press
// with its figures, the extra file fetched meanwhile; after the results the app closes itself.
TEST(Runner, TheSampleWorkoutRunsWithTheBandFromUpdateToItsEnd) {
  TempDir tree, dir;
  const fs::path streaming = PackedStreamingRoot(dir);
  const std::string publish = std::string("'") + TAVREL_PUBLISH_BINARY + "' ";
  ASSERT_EQ(RunCommand(publish + "tree --in '" + std::string(TAVREL_PACKAGE_DIR) + "/Data' --out '" + tree.Str() + "' --res-ver 1 --show-ver 1.0.1").exitCode, 0);
  ASSERT_EQ(RunCommand(publish + "inner-version --out '" + (streaming / "InnerVersion.txt").string() + "' --res-ver 1 --show-ver 1.0.0").exitCode, 0);
  tree.Write("Extra/next-workout.txt", tavrel::test::ReadFile(TAVREL_SOURCE_DIR "/script/SampleGame/Extra/next-workout.txt"));
  tavrel::test::NginxServer nginx(tree.Path());
  tavrel::test::S3rverServer store("tavrel-logs");
  const std::string settings =
      SettingsWithDebuggerPort(dir, FreePort(), {{"endpoint = ", "endpoint = \"" + store.Endpoint() + "\""}, {"bucket = ", "bucket = \"tavrel-logs\""}});
  const auto r = RunCommand("TAVREL_SAMPLE_EXTRA_URL='" + nginx.Url("Extra/next-workout.txt") + "' '" + TAVREL_HOST_BINARY +
                            "' --agree --frames 1500 --fps 60 --log --platform 1 --content '" + nginx.Url("") + "' --data-root '" +
                            (dir.Path() / "data").string() + "' --streaming-root '" + streaming.string() + "' --settings '" + settings +
                            "' --plugin-event-at 400:QuendaApplicationCallStateCallback:1 --plugin-event-at 460:QuendaApplicationCallStateCallback:0"
                            " --plugin-event-at 900:OnBackPressed: --plugin-event-at 905:OnBackPressed:");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  for (const auto& [line, times] : std::vector<std::pair<std::string, int>>{{"update screen: 下载完成！", 1},
                                                                            {"开始运动回调：", 1},
                                                                            {"HotFixDomain: workout held (Call)", 1},
                                                                            {"HotFixDomain: workout held (BackButton)", 1},
                                                                            {"暂停运动回调：", 2},
                                                                            {"继续运动回调：", 1},
                                                                            {"结束运动回调：", 1},
                                                                            {"HotFixDomain: the next workout's plan is here: Next workout", 1},
                                                                            {"HotFixDomain: workout over: ", 1},
                                                                            {"the platform plugin finishes the app", 1},
                                                                            {"HotFixDomain: destroyed", 1},
                                                                            {"managed objects still held at exit: 0", 1},
                                                                            {"HotFixDomain: warm-up video finished", 1},
                                                                            {"HotFixDomain: the workout's log is handed to the log store", 1},
                                                                            {"[Error]", 0},
                                                                            {"[Warning]", 0}}) {
    EXPECT_EQ(Occurrences(r.output, line), times) << line << "\n" << r.output;
  }
  // The band is told the figures the game ended with; the round was cut short by the back
  // button, long before its 30 seconds.
  const auto punches = Between(r.output, "HotFixDomain: workout over: punches: ", " ");
  ASSERT_TRUE(punches) << r.output;
  EXPECT_NE(r.output.find("\"courseId\":1001,\"punches\":" + *punches + ","), std::string::npos) << r.output;
  EXPECT_LT(r.output.find("HotFixDomain: workout held (BackButton)"), r.output.find("HotFixDomain: workout over: "));
  EXPECT_LT(r.output.find("HotFixDomain: workout over: "), r.output.find("the platform plugin finishes the app"));
  // The log went up with the workout in it.
  std::vector<uint8_t> body;
  const auto got = engine::web::BlockingClient().Get({.url = store.ObjectUrl("logs/sample-game/workout-1001.txt")}, body);
  ASSERT_EQ(got.error, "") << store.Output();
  const std::string uploaded(body.begin(), body.end());
  EXPECT_NE(uploaded.find("Log: HotFixDomain: workout over: punches: " + *punches + " "), std::string::npos) << uploaded;
}
