// The platform plugin of a desktop run: the embedded JVM (started after the script runtime,
// whose signal handlers it chains to) running the project's plugin classes, whose band
// simulator replays the motion recording once the game layer has started.
//
// A stepped run stays reproducible: the motion is sent from the main thread before each frame,
// as many payloads as the stepped time holds at the band's rate, and the flags' plugin events
// go out before their frame, both through the simulator (Java → native → queue), so they
// travel the device's path. A real-clock run lets the simulator stream on its own thread.
// The plugin's "Finish" ends the run. Without the JVM (no jar, --no-plugin) the run goes on
// with one warning and no plugin.
// Thread rules: main thread only.
#pragma once

#include <memory>
#include <string>

#include "RunnerFlags.h"
#include "engine/plugin/PluginChannel.h"

namespace Tavrel {

class DesktopPlugin {
 public:
  static constexpr const char* kJarName = "tavrel-plugin.jar";
  static constexpr const char* kRecordingName = "band-motion.csv";
  // Payloads of this many readings, at the band's 50 readings a second.
  static constexpr int kReadingsPerPayload = 10;
  static constexpr int kReadingsPerSecond = 50;

  // Starts the JVM and installs it as the plugin backend; null when there is none this run.
  static std::unique_ptr<DesktopPlugin> Start(const RunnerFlags& flags, const std::string& programDir);
  // The one started, or null.
  static DesktopPlugin* Current() { return _current; }
  ~DesktopPlugin();

  // Before frame k (1 is the frame after the one in which the game layer started) of a stepped
  // run with frames of `frameSeconds`.
  void SteppedFrame(long k, double frameSeconds);
  // Each frame of a real-clock run; the motion starts once the game layer has started.
  void RealClockFrame(bool layerStarted);
  // Before every frame of either run: the plugin's "Finish" (the app closes itself, as
  // HandleSDK.AppFinish asks) ends the run as it ends the app on a device.
  void BeforeFrame();

 private:
  DesktopPlugin(const RunnerFlags& flags, std::unique_ptr<engine::plugin::PluginClass> simulator);

  static inline DesktopPlugin* _current = nullptr;
  const RunnerFlags& _flags;
  std::unique_ptr<engine::plugin::PluginClass> _simulator;
  bool _motion = false;   // a recording is loaded
  long _payloadsSent = 0;  // stepped runs
  bool _streaming = false;  // real-clock runs
};

}  // namespace Tavrel
