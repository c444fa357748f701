#include "RunnerFlags.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>

namespace Tavrel {

namespace {

template <class T>
T Number(const std::string& flag, const std::string& text, T min) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < min)
    throw std::invalid_argument(flag + ": \"" + text + "\" is not a number of at least " + std::to_string(min));
  return value;
}

double Seconds(const std::string& flag, const std::string& text) {
  try {
    size_t used = 0;
    const double s = std::stod(text, &used);
    if (used != text.size() || !(s >= 0)) throw std::invalid_argument(text);
    return s;
  } catch (const std::exception&) {
    throw std::invalid_argument(flag + ": \"" + text + "\" is not a number of seconds");
  }
}

// A folder or file named on the command line, made absolute against the working folder: the
// roots become file URLs and paths that must not depend on the folder the host runs in.
std::string AbsolutePath(const std::string& flag, const std::string& path) {
  if (path.empty()) throw std::invalid_argument(flag + ": the path is empty");
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) throw std::invalid_argument(flag + ": \"" + path + "\" cannot be made absolute: " + ec.message());
  return absolute.lexically_normal().string();
}

}  // namespace

const char* RunnerUsage() {
  return "usage: tavrel-host [flags]\n"
         "  --data-root DIR       persistent data root (default: $XDG_DATA_HOME/tavrel)\n"
         "  --streaming-root DIR  packed read-only files (default: streaming/ beside the program)\n"
         "  --settings FILE       deployment settings (default: config/tavrel.toml beside the program)\n"
         "  --frames N            step exactly N frames of 1/fps seconds, then quit\n"
         "  --seconds S           run S seconds on the real clock, then quit\n"
         "  --wait-limit S        with --frames: the longest wait before a frame for work started\n"
         "                        earlier (worker tasks, local reads and requests; default 30)\n"
         "  --fps N               frame rate of a stepped run (default 60); caps the real-clock loop\n"
         "  --screen WxH          screen size in pixels (default 1920x1080)\n"
         "  --platform CODE       0 desktop, 1 Android, 2 iOS (default 0)\n"
         "  --render MODE         none (default), window, or png:DIR\n"
         "  --render-every N      with --render png:DIR, one file every N frames (default 1)\n"
         "  --demo-ui             show the interface demo instead of the app\n"
         "  --agree               press the consent and size prompts' buttons with the pointer\n"
         "  --flavour NAME        build flavour: none, test, stable or release (default none)\n"
         "  --channel N           edition: 0 Android, 1 Android TV, 2 iOS (default 0)\n"
         "  --log                 the build's extra log lines on\n"
         "  --debugger            start the script debugging service (loopback only; never in the\n"
         "                        stable and release flavours)\n"
         "  --allow-older-layer   development: load a game layer older than the newest one this\n"
         "                        device has loaded (never in the stable and release flavours)\n"
         "  --pause-at N          with --frames: the app is paused before the Nth frame after the\n"
         "                        one in which the game layer started\n"
         "  --resume-at N         with --frames: ...and resumed before the Nth such frame\n"
         "  --command-at N:TEXT   with --frames: the host sends the game layer the command TEXT\n"
         "                        before the Nth such frame (repeatable)\n"
         "  --plugin-event-at N:NAME:TEXT  with --frames: the platform plugin sends the bridge the\n"
         "                        callback NAME with TEXT before the Nth such frame (repeatable)\n"
         "  --motion-recording FILE  the band motion the simulated band plays (default: the\n"
         "                        recording beside the program)\n"
         "  --no-plugin           run without the platform plugin (no JVM, no simulated band)\n"
         "  --content URL         development: the content server of this run (http or https), in\n"
         "                        place of the settings' servers; the update check runs against it\n"
         "  --help                this text\n";
}

RunnerFlags ParseRunnerFlags(const std::vector<std::string>& args) {
  RunnerFlags flags;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(flag + ": a value must follow");
      return args[++i];
    };
    if (flag == "--help" || flag == "-h") {
      flags.help = true;
    } else if (flag == "--data-root") {
      flags.dataRoot = AbsolutePath(flag, value());
    } else if (flag == "--streaming-root") {
      flags.streamingRoot = AbsolutePath(flag, value());
    } else if (flag == "--settings") {
      flags.settingsFile = AbsolutePath(flag, value());
    } else if (flag == "--frames") {
      flags.frames = Number<long>(flag, value(), 0);
    } else if (flag == "--seconds") {
      flags.seconds = Seconds(flag, value());
    } else if (flag == "--wait-limit") {
      flags.waitLimit = Seconds(flag, value());
    } else if (flag == "--fps") {
      flags.fps = Number<int>(flag, value(), 1);
    } else if (flag == "--screen") {
      const std::string& text = value();
      const size_t x = text.find('x');
      if (x == std::string::npos) throw std::invalid_argument(flag + ": \"" + text + "\" is not of the form WxH");
      flags.screenWidth = Number<int>(flag, text.substr(0, x), 1);
      flags.screenHeight = Number<int>(flag, text.substr(x + 1), 1);
    } else if (flag == "--platform") {
      flags.platform = Number<int>(flag, value(), 0);
      if (flags.platform > 2) throw std::invalid_argument(flag + ": the code is 0, 1 or 2");
    } else if (flag == "--render") {
      const std::string& mode = value();
      if (mode == "none") {
        flags.render = RenderMode::None;
      } else if (mode == "window") {
        flags.render = RenderMode::Window;
      } else if (mode.rfind("png:", 0) == 0 && mode.size() > 4) {
        flags.render = RenderMode::Png;
        flags.renderDir = AbsolutePath(flag, mode.substr(4));
      } else {
        throw std::invalid_argument(flag + ": \"" + mode + "\" is not none, window or png:DIR");
      }
    } else if (flag == "--render-every") {
      flags.renderEvery = Number<int>(flag, value(), 1);
    } else if (flag == "--demo-ui") {
      flags.demoUi = true;
    } else if (flag == "--agree") {
      flags.agree = true;
    } else if (flag == "--flavour") {
      const std::string& name = value();
      flags.scene.mIsOutTestBuild = name == "test";
      flags.scene.mIsStableServerBuild = name == "stable";
      flags.scene.mIsOutReleaseBuild = name == "release";
      if (name != "none" && name != "test" && name != "stable" && name != "release")
        throw std::invalid_argument(flag + ": \"" + name + "\" is not none, test, stable or release");
    } else if (flag == "--channel") {
      const int channel = Number<int>(flag, value(), 0);
      if (channel > 2) throw std::invalid_argument(flag + ": the edition is 0, 1 or 2");
      flags.scene.mBuildChannel = static_cast<Common::BuildChannel>(channel);
    } else if (flag == "--log") {
      flags.scene.mIsLog = true;
    } else if (flag == "--debugger") {
      flags.debugger = true;
    } else if (flag == "--allow-older-layer") {
      flags.scene.mAllowOlderLayer = true;
    } else if (flag == "--pause-at") {
      flags.pauseAt = Number<long>(flag, value(), 1);
    } else if (flag == "--resume-at") {
      flags.resumeAt = Number<long>(flag, value(), 1);
    } else if (flag == "--command-at") {
      const std::string& text = value();
      const size_t colon = text.find(':');
      if (colon == std::string::npos || colon + 1 == text.size())
        throw std::invalid_argument(flag + ": \"" + text + "\" is not of the form N:TEXT");
      flags.commandsAt.emplace_back(Number<long>(flag, text.substr(0, colon), 1), text.substr(colon + 1));
    } else if (flag == "--plugin-event-at") {
      const std::string& text = value();
      const size_t first = text.find(':');
      const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
      if (second == std::string::npos || second == first + 1)
        throw std::invalid_argument(flag + ": \"" + text + "\" is not of the form N:NAME:TEXT");
      flags.pluginEventsAt.push_back(
          {Number<long>(flag, text.substr(0, first), 1), text.substr(first + 1, second - first - 1), text.substr(second + 1)});
    } else if (flag == "--motion-recording") {
      flags.motionRecording = value();
    } else if (flag == "--content") {
      const std::string& given = value();
      std::string url = given;
      while (!url.empty() && url.back() == '/') url.pop_back();
      const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
      if (!web || url.find_first_of(" ?#\r\n") != std::string::npos || url.find("://") + 3 >= url.size())
        throw std::invalid_argument(flag + ": \"" + given + "\" is not an http or https URL");
      flags.contentServer = url;
    } else if (flag == "--no-plugin") {
      flags.noPlugin = true;
    } else {
      throw std::invalid_argument(flag + ": unknown flag (see --help)");
    }
  }
  if (flags.frames && flags.seconds) throw std::invalid_argument("--frames and --seconds: give one of them");
  if (!flags.frames && flags.waitLimit) throw std::invalid_argument("--wait-limit: it needs a stepped run (--frames)");
  if (!flags.frames && (flags.pauseAt || flags.resumeAt || !flags.commandsAt.empty() || !flags.pluginEventsAt.empty()))
    throw std::invalid_argument("--pause-at, --resume-at, --command-at and --plugin-event-at: they need a stepped run (--frames)");
  return flags;
}

}  // namespace Tavrel
