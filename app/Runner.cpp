#include "Runner.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "host/AppConfig.h"
#include "host/DeploymentSettings.h"
#include "host/HostScenes.h"
#include "host/HostSettings.h"

namespace Tavrel {

namespace fs = std::filesystem;
using engine::Debug;

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop.store(true); }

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

// A stepped run: exactly N frames of 1/fps seconds.
void RunFrames(engine::Engine& e, long frames, int fps) {
  const double frame = 1.0 / fps;
  for (long i = 0; i < frames && !engine::Application::QuitRequested() && !g_stop.load(); ++i) e.Step(frame);
}

// A real-clock run at the app's target frame rate (capped by --fps), for `seconds` or until stopped.
void RunRealClock(engine::Engine& e, std::optional<double> seconds, std::optional<int> fpsCap) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto last = start;
  auto next = start;
  // A long stall (a debugger, a suspended laptop) counts as one third of a second of game time.
  constexpr double kMaxFrame = 1.0 / 3.0;
  while (!engine::Application::QuitRequested() && !g_stop.load()) {
    const auto now = clock::now();
    if (seconds && std::chrono::duration<double>(now - start).count() >= *seconds) break;
    const double elapsed = std::min(std::chrono::duration<double>(now - last).count(), kMaxFrame);
    last = now;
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

int RunHost(const RunnerFlags& flags, const std::string& programDir) {
  if (flags.render != RenderMode::None) {
    Debug::Write(engine::LogType::Error, "--render: this build draws nothing yet; only \"none\" is available", {});
    return 2;
  }

  const std::string settingsFile = flags.settingsFile.empty() ? programDir + "/config/tavrel.toml" : flags.settingsFile;
  try {
    ApplyDeploymentSettings(Common::DeploymentSettings::Load(settingsFile));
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
  if (!fs::is_directory(options.streamingAssetsPath)) {
    Debug::LogWarning("the streaming root \"" + options.streamingAssetsPath + "\" does not exist; packed files will be missing");
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  {
    engine::Engine e(options);
    Common::AppConfig::Reset();
    RegisterHostScenes(flags.scene);
    BootHost();
    if (flags.frames) {
      RunFrames(e, *flags.frames, flags.fps.value_or(60));
    } else {
      RunRealClock(e, flags.seconds, flags.fps);
    }
    e.Quit();
  }
  return 0;
}

}  // namespace Tavrel
