/*
 * Connects the host's frame loop to the Java band simulator. Start either hands back a working
 * object or logs why there is none. After that a stepped loop calls SteppedFrame and then
 * BeforeFrame, while a real-clock loop calls RealClockFrame, which runs BeforeFrame itself.
 */
#include "DesktopPlugin.h"

#include <cmath>
#include <filesystem>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/plugin/JniBackend.h"

namespace Tavrel {

using engine::Debug;
using engine::plugin::Plugin;
using engine::plugin::PluginError;

std::unique_ptr<DesktopPlugin> DesktopPlugin::Start(const RunnerFlags& flags, const std::string& programDir) {
  if (flags.noPlugin) {
    Debug::Log("no platform plugin in this run (--no-plugin)");
    return nullptr;
  }
  const std::string jar = programDir + "/" + kJarName;
  if (!std::filesystem::is_regular_file(jar)) {
    Debug::LogWarning("the platform plugin is not started: " + jar + " is missing");
    return nullptr;
  }
  try {
    Plugin::SetBackend(engine::plugin::JniBackend::StartEmbedded({.classPath = jar}));
    auto simulator = Plugin::FindClass("tavrel.plugin.BandSimulator");
    std::unique_ptr<DesktopPlugin> plugin(new DesktopPlugin(flags, std::move(simulator)));
    const std::string recording = flags.motionRecording.empty() ? programDir + "/" + kRecordingName : flags.motionRecording;
    // A failure here costs the motion alone: _motion stays false, while plugin events and finish
    // requests still go through.
    try {
      plugin->_simulator->Call("setRecording", recording);
      plugin->_simulator->Call("setReadingsPerPayload", kReadingsPerPayload);
      if (flags.frames) plugin->_simulator->Call("paceMotionByFrames");
      plugin->_motion = true;
    } catch (const PluginError& e) {
      Debug::LogWarning(std::string("the band simulator plays no motion: ") + e.what());
    }
    return plugin;
  } catch (const PluginError& e) {
    // The backend may already be installed when the class lookup fails, so it is taken out again.
    Plugin::SetBackend(nullptr);
    Debug::LogWarning(std::string("the platform plugin is not started: ") + e.what());
    return nullptr;
  }
}

// Keeps a reference to the flags, so they must outlive this object.
DesktopPlugin::DesktopPlugin(const RunnerFlags& flags, std::unique_ptr<engine::plugin::PluginClass> simulator)
    : _flags(flags), _simulator(std::move(simulator)) {
  _current = this;
}

DesktopPlugin::~DesktopPlugin() {
  // An exception must not leave a destructor, so a failed stop is swallowed.
  try {
    _simulator->Call("stopMotion");
  } catch (const PluginError&) {
  }
  if (_current == this) _current = nullptr;
}

void DesktopPlugin::SteppedFrame(long k, double frameSeconds) {
  // Sent ahead of the _motion check, so events go out without a recording too.
  for (const RunnerFlags::PluginEvent& event : _flags.pluginEventsAt) {
    if (event.frame == k) _simulator->Call("emit", event.callback, event.text);
  }
  if (!_motion) return;
  // Payloads due by the start of frame k: the stepped time of k - 1 frames at the band's rate.
  const double payloadsPerSecond = static_cast<double>(kReadingsPerSecond) / kReadingsPerPayload;
  // At 60 frames a second, k = 13 gives 12 / 60 * 5 = 1 payload, while k = 12 gives 0.92 and so
  // none. The 1e-9 keeps a product rounded to just under a whole number from delaying its payload
  // by a frame.
  const long due = static_cast<long>(std::floor(static_cast<double>(k - 1) * frameSeconds * payloadsPerSecond + 1e-9));
  if (due > _payloadsSent) {
    _simulator->Call("pumpMotion", static_cast<int32_t>(due - _payloadsSent));
    _payloadsSent = due;
  }
}

void DesktopPlugin::BeforeFrame() {
  if (_simulator->CallStaticLong("takeFinishRequest", {}) == 0) return;
  Debug::Log("the platform plugin finishes the app");
  engine::Application::Quit();
}

void DesktopPlugin::RealClockFrame(bool layerStarted) {
  BeforeFrame();
  // _streaming makes this a single start, however many frames follow.
  if (!_motion || _streaming || !layerStarted) return;
  _simulator->Call("startMotion");
  _streaming = true;
}

}  // namespace Tavrel
