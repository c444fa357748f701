// The command line of tavrel-host: what the runner reads from its flags.
// Thread rules: plain data; parsed once on the main thread.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/HostScenes.h"

namespace Tavrel {

enum class RenderMode { None, Window, Png };

struct RunnerFlags {
  std::string dataRoot;       // persistent data root; empty: the user's data folder
  std::string streamingRoot;  // packed files; empty: "streaming" beside the program
  std::string settingsFile;   // empty: "config/tavrel.toml" beside the program
  std::optional<long> frames;     // step exactly this many frames of 1/fps and stop
  std::optional<double> seconds;  // run this long on the real clock and stop
  std::optional<int> fps;         // frame rate of a stepped run; caps the real-clock loop
  // A stepped run waits before each frame for work started earlier, at most this long (seconds).
  std::optional<double> waitLimit;
  int screenWidth = 1920;
  int screenHeight = 1080;
  int platform = 0;
  RenderMode render = RenderMode::None;
  std::string renderDir;  // with --render png:DIR
  int renderEvery = 1;    // --render-every N: a PNG every N frames
  bool demoUi = false;    // --demo-ui: the interface demo instead of the app
  bool agree = false;     // --agree: the consent screen's agree buttons and the size prompt's confirm button are pressed with the pointer
  HostSceneSettings scene;
  bool debugger = false;  // --debugger: the script debugging service is asked for
  // Events of a stepped run, before the frame of that number counted from the frame in which
  // the game layer started (1 is the frame after it): the app is paused, resumed, or the host
  // sends the game layer a command.
  std::optional<long> pauseAt;
  std::optional<long> resumeAt;
  std::vector<std::pair<long, std::string>> commandsAt;
  // --plugin-event-at N:NAME:TEXT: before that frame the platform plugin sends the bridge the
  // callback NAME with TEXT, as a device would.
  struct PluginEvent {
    long frame;
    std::string callback;
    std::string text;
  };
  std::vector<PluginEvent> pluginEventsAt;
  std::string motionRecording;  // --motion-recording FILE; empty: band-motion.csv beside the program
  bool noPlugin = false;        // --no-plugin: run without the JVM and its band simulator
  // --content URL: the content server of this run (http or https, no trailing "/"), in place of
  // the settings' content servers; the update check then runs against it.
  std::string contentServer;
  bool help = false;
};

// Parses the arguments after the program name. Throws std::invalid_argument with a text
// naming the flag and what is wrong with it.
RunnerFlags ParseRunnerFlags(const std::vector<std::string>& args);

const char* RunnerUsage();

}  // namespace Tavrel
