#include "Runner.h"

#include "ConsentPresser.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <latch>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/Application.h"
#include "engine/CryptoApi.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/PngBackend.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SdlWindowBackend.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptObject.h"
#include "engine/script/ScriptRuntime.h"
#include "engine/script/ScriptWatchdog.h"
#include "engine/ui/Font.h"
#include "engine/video/VideoPlayer.h"
#include "engine/web/CurlTransport.h"
#include "DemoUi.h"
#include "DesktopPlugin.h"
#include "StopSignals.h"
#include "host/HostApi.h"
#include "host/HostScenes.h"
#include "host/HostSettings.h"
#include "host/HotFixMgr.h"
#include "scheduling/CoroutineHelper.h"
#include "scheduling/PendingWork.h"
#include "settings/AppConfig.h"
#include "settings/DeploymentSettings.h"

namespace Tavrel {

namespace fs = std::filesystem;
using engine::Debug;

namespace {


// How long a stepped run waits before a frame for work started earlier, unless told.
constexpr double kDefaultWaitLimitSeconds = 30;


std::string DefaultDataRoot() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/tavrel";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/tavrel";
  return (fs::temp_directory_path() / "tavrel").string();
}

bool EnsureFolder(const std::string& path, const char* what) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec || !fs::is_directory(path)) {
    Debug::Write(engine::LogType::Error, std::string("cannot use ") + what + " \"" + path + "\": " + (ec ? ec.message() : "not a folder"), {});
    return false;
  }
  return true;
}

// The data root is one program's at a time: two on one root would write the same content,
// version and flag files at once. The lock is held until the process ends, however it ends.
// Empty when taken, else the line that says why not.
std::string LockDataRoot(const std::string& root, int& fd) {
  const std::string path = root + "/.tavrel-host.lock";
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot use the data root \"" + root + "\": " + path + ": " + std::strerror(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The process id only names the holder in a second program's line; without it that line
    // still says the root is taken.
    if (::ftruncate(fd, 0) == 0) {
      [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    return {};
  }
  const int error = errno;
  char holder[32] = {};
  const ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
  std::string who = n > 0 ? std::string(holder, static_cast<size_t>(n)) : std::string();
  while (!who.empty() && (who.back() == '\n' || who.back() == '\r')) who.pop_back();
  ::close(fd);
  fd = -1;
  if (error != EWOULDBLOCK) return "cannot lock the data root \"" + root + "\": " + path + ": " + std::strerror(error);
  return "the data root \"" + root + "\" is in use by another tavrel-host" + (who.empty() ? std::string() : " (process " + who + ")") +
         "; one data root serves one program at a time";
}

// True when nothing listens on the loopback address at `port` yet.
bool LoopbackPortFree(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return free;
}

// The script runtime, once per process: the interpreter on iOS, and the debugging service on
// the loopback address when the settings or the flags ask for it, outside the shipping
// flavours only (unless another program has the port).
void StartScriptRuntime(const RunnerFlags& flags, const std::string& dataRoot) {
  engine::ScriptRuntimeOptions options;
  options.execution = engine::ScriptRuntime::ExecutionForPlatform(flags.platform);
  // A crash of a development build leaves the runtime's report under the data root; a
  // shipping build writes none.
  if (!flags.scene.IsShippingFlavour()) options.crashReportFolder = dataRoot;
  const Common::DeploymentSettings& settings = Common::DeploymentSettings::Current();
  options.heapLimitMib = settings.scriptHeapLimitMib;
  if (flags.debugger || settings.debugger) {
    const int port = settings.debuggerPort;
    const std::string asker = flags.debugger ? "--debugger" : "key 'script_domain.debugger' of " + settings.sourceFile;
    if (flags.scene.IsShippingFlavour()) {
      Debug::LogWarning("the script debugging service is not started (asked for by " + asker + "): the " + flags.scene.FlavourName() +
                        " flavour ships to users and never runs it");
    } else if (LoopbackPortFree(port)) {
      options.debuggerPort = port;
    } else {
      Debug::LogWarning("the script debugging service is not started: 127.0.0.1:" + std::to_string(port) + " is in use");
    }
  }
  engine::ScriptRuntime::Start(options);
  engine::ScriptWatchdog::SetReportAfter(Common::DeploymentSettings::Current().callReportSeconds);
}

// True once the host controller has started the game layer.
bool LayerStarted() {
  engine::GameObject* host = engine::GameObject::Find("HotFixMgr");
  HotFixMgr* mgr = host ? host->GetComponent<HotFixMgr>() : nullptr;
  return mgr && mgr->IsStarted();
}

// A real-clock run at the app's target frame rate (capped by --fps), for `seconds` or until stopped.
void RunRealClock(engine::Engine& e, std::optional<double> seconds, std::optional<int> fpsCap) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto last = start;
  auto next = start;
  // A long stall (a debugger, a suspended laptop) counts as one third of a second of game time.
  constexpr double kMaxFrame = 1.0 / 3.0;
  while (!engine::Application::QuitRequested() && !StopSignals::Requested()) {
    const auto now = clock::now();
    if (seconds && std::chrono::duration<double>(now - start).count() >= *seconds) break;
    const double elapsed = std::min(std::chrono::duration<double>(now - last).count(), kMaxFrame);
    last = now;
    if (DesktopPlugin* plugin = DesktopPlugin::Current()) plugin->RealClockFrame(LayerStarted());
    e.Step(elapsed);
    int fps = engine::Application::TargetFrameRate();
    if (fps <= 0) fps = 60;
    if (fpsCap) fps = std::min(fps, *fpsCap);
    next += std::chrono::nanoseconds(1'000'000'000LL / fps);
    const auto after = clock::now();
    if (next < after) next = after;  // behind: do not try to catch up with a burst
    std::this_thread::sleep_until(next);
  }
}

}  // namespace

// The waits make results of earlier work land in the same frame every run. Once a wait has
// passed its limit the work is taken as stuck: waiting again before every frame would only
// stretch the run, so it steps on as fast as it can.
void RunSteppedFrames(engine::Engine& e, const RunnerFlags& flags, long frames, int fps) {
  const double frame = 1.0 / fps;
  const double limitSeconds = flags.waitLimit.value_or(kDefaultWaitLimitSeconds);
  const auto waitLimit = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(limitSeconds));
  bool waiting = true;
  long startFrame = -1;
  for (long n = 1; n <= frames && !engine::Application::QuitRequested() && !StopSignals::Requested(); ++n) {
    if (waiting) {
      const Common::PendingWork left = Common::WaitForPendingWork(waitLimit);
      if (!left.None()) {
        waiting = false;
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", limitSeconds);
        Debug::LogWarning("before frame " + std::to_string(n) + ": still waiting after " + limit + " s for " + left.Describe() +
                          "; later frames do not wait, so this run is not reproducible");
      }
    }
    if (startFrame < 0 && LayerStarted()) {
      startFrame = n - 1;
      Debug::Log("the game layer started in frame " + std::to_string(startFrame));
    }
    if (startFrame >= 0) {
      const long k = n - startFrame;
      if (flags.pauseAt == k) e.SetPaused(true);
      if (flags.resumeAt == k) e.SetPaused(false);
      for (const auto& [at, command] : flags.commandsAt) {
        Common::CoroutineHelper* helper = Common::CoroutineHelper::Instance();
        if (at == k && helper) helper->SendHostToScriptCmd(command);
      }
      if (DesktopPlugin* plugin = DesktopPlugin::Current()) plugin->SteppedFrame(k, frame);
    }
    if (DesktopPlugin* plugin = DesktopPlugin::Current()) plugin->BeforeFrame();
    e.Step(frame);
  }
  const bool events = flags.pauseAt || flags.resumeAt || !flags.commandsAt.empty() || !flags.pluginEventsAt.empty();
  if (events && startFrame < 0) Debug::LogWarning("the game layer did not start in this run; its events were not sent");
}

int RunHost(const RunnerFlags& flags, const std::string& programDir) {
  const std::string settingsFile = flags.settingsFile.empty() ? programDir + "/config/tavrel.toml" : flags.settingsFile;
  try {
    Common::DeploymentSettings settings = Common::DeploymentSettings::Load(settingsFile);
    if (flags.scene.IsShippingFlavour()) settings.CheckForShippingFlavour(flags.scene.FlavourName());
    if (!flags.contentServer.empty()) {
      settings.publicContentServer = flags.contentServer;
      settings.internalTestServer = flags.contentServer;
      Debug::Log("content server of this run: " + flags.contentServer);
    }
    ApplyDeploymentSettings(std::move(settings));
  } catch (const std::exception& e) {
    Debug::Write(engine::LogType::Error, e.what(), {});
    return 2;
  }

  engine::EngineOptions options;
  options.persistentDataPath = flags.dataRoot.empty() ? DefaultDataRoot() : flags.dataRoot;
  options.streamingAssetsPath = flags.streamingRoot.empty() ? programDir + "/streaming" : flags.streamingRoot;
  options.platform = flags.platform;
  options.screenWidth = flags.screenWidth;
  options.screenHeight = flags.screenHeight;
  if (!EnsureFolder(options.persistentDataPath, "the data root")) return 2;
  int rootLock = -1;  // released by the process's end
  if (const std::string taken = LockDataRoot(options.persistentDataPath, rootLock); !taken.empty()) {
    Debug::Write(engine::LogType::Error, taken, {});
    return 2;
  }
  if (!fs::is_directory(options.streamingAssetsPath)) {
    Debug::LogWarning("the streaming root \"" + options.streamingAssetsPath + "\" does not exist; packed files will be missing");
  }

  try {
    StartScriptRuntime(flags, options.persistentDataPath);
  } catch (const engine::ScriptError& e) {
    Debug::Write(engine::LogType::Error, e.what(), {});
    return 2;
  }
  // The JVM after the script runtime, so that it chains to the runtime's signal handlers.
  const std::unique_ptr<DesktopPlugin> plugin = DesktopPlugin::Start(flags, programDir);
  // The host API assembly ships beside the program.
  HotFixMgr::HostApiFolder = programDir;

  StopSignals::Install(Common::DeploymentSettings::Current().stopGraceSeconds);

  // What is needed before the game layer starts is loaded and set up on threads of their own
  // while the first frames run: the update screen's texts need FreeType and the default font,
  // and then the layer's domain the host API's native members; the layer's signature check,
  // as early as the layer's files are read, needs libcrypto, which takes as long as the other
  // two, so it has a thread of its own. A thread cannot start while a library loads, so both
  // start only once the runtime and the stop-signal watcher have (the runtime loads libraries
  // of its own), and neither loads one before the other exists. A failure here is left for
  // the first real use to report.
  std::latch started(2);
  const std::jthread prepareCrypto([&started] {
    started.arrive_and_wait();
    engine::crypto::Prepare();
  });
  const std::jthread prepare([&started] {
    started.arrive_and_wait();
    engine::Font::PrepareDefault();
    try {
      RegisterHostApi();
    } catch (const std::exception&) {
    }
  });

  {
    engine::Engine e(options);
    try {
      // Videos are heard in a window run only; a stepped run's videos follow its frames, so
      // the run repeats frame for frame.
      engine::VideoPlayer::SetAudioOutput(flags.render == RenderMode::Window);
      engine::VideoPlayer::SetFollowEngineClock(flags.frames.has_value());
      if (flags.render == RenderMode::Window) {
        e.AddSystem(std::make_unique<engine::SdlWindowBackend>());
      } else if (flags.render == RenderMode::Png) {
        e.AddSystem(std::make_unique<engine::PngBackend>(flags.renderDir, flags.renderEvery));
      } else {
        e.AddSystem(std::make_unique<engine::HeadlessBackend>());
      }
    } catch (const std::exception& ex) {
      Debug::Write(engine::LogType::Error, ex.what(), {});
      return 2;
    }
    // http and https for every request of this engine.
    engine::web::InstallCurlTransport({.caBundlePath = Common::DeploymentSettings::Current().caBundle});
    if (flags.demoUi) {
      BuildDemoUi();
    } else {
      Common::AppConfig::Reset();
      RegisterHostScenes(flags.scene);
      BootHost();
      if (flags.agree) e.AddSystem(std::make_unique<ConsentPresser>());
    }
    if (flags.frames) {
      RunSteppedFrames(e, flags, *flags.frames, flags.fps.value_or(60));
    } else {
      RunRealClock(e, flags.seconds, flags.fps);
    }
    e.Quit();
  }
  // Every managed object the host held went with its script domain.
  Debug::Log("managed objects still held at exit: " + std::to_string(engine::ScriptObject::LiveCount()));
  return 0;
}

}  // namespace Tavrel
