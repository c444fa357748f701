/*
 * Calls for logging and video playback are forwarded to one shared ServicePort, which SetPort
 * installs. Calls on a single player go through Player, which checks the index against the port's
 * current count. A missing port or a bad index becomes a std::runtime_error, apart from a few
 * queries that answer with a default instead. Script delegates are wrapped by MakeHostAction
 * before the port receives them.
 */
#include "engine/script/ServiceHost.h"

#include <stdexcept>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/script/ScriptDelegate.h"
#include "engine/script/ScriptError.h"

namespace engine {

namespace {

std::shared_ptr<ServicePort>& Slot() {
  static std::shared_ptr<ServicePort> port;
  return port;
}

// The port while a member runs (a copy: a member may replace it).
std::shared_ptr<ServicePort> Port() {
  std::shared_ptr<ServicePort> port = Slot();
  if (!port) throw std::runtime_error("the log and video services are not set up in this host");
  return port;
}

// Joins the port check and the index check in one step. With a count of 2, indexes 0 and 1 pass
// while -1 and 2 throw. The returned pointer keeps the port alive until the caller's call on it
// has ended.
std::shared_ptr<ServicePort> Player(int32_t index) {
  std::shared_ptr<ServicePort> port = Port();
  const int32_t count = port->MediaPlayerCount();
  if (index < 0 || index >= count) {
    throw std::runtime_error("no video player " + std::to_string(index) + " (the registry holds " + std::to_string(count) + ")");
  }
  return port;
}

}  // namespace

// An empty pointer takes the services away again. A call that went through Port() still finishes
// on the old port, because it holds its own copy.
void ServiceHost::SetPort(std::shared_ptr<ServicePort> port) { Slot() = std::move(port); }

// Without a port the layer sees no collector, no warm-up display and an empty registry.
bool ServiceHost::HasLogCollector() { return Slot() && Slot()->HasLogCollector(); }
std::string ServiceHost::UserName() { return Port()->UserName(); }
void ServiceHost::SetUserName(const std::string& name) { Port()->SetUserName(name); }
int64_t ServiceHost::WarmupVideoId() { return Slot() ? Slot()->WarmupVideoId() : 0; }
int32_t ServiceHost::MediaPlayerCount() { return Slot() ? Slot()->MediaPlayerCount() : 0; }
void ServiceHost::SetMediaPlayer(int32_t index, int64_t transformId) { Player(index)->SetMediaPlayer(index, transformId); }
void ServiceHost::Open(int32_t index, const std::string& path, bool autoPlay) { Player(index)->Open(index, path, autoPlay); }
void ServiceHost::Play(int32_t index) { Player(index)->Play(index); }
void ServiceHost::Pause(int32_t index) { Player(index)->Pause(index); }
void ServiceHost::Stop(int32_t index) { Player(index)->Stop(index); }
void ServiceHost::Seek(int32_t index, double seconds) { Player(index)->Seek(index, seconds); }
void ServiceHost::SetLoop(int32_t index, bool loop) { Player(index)->SetLoop(index, loop); }
void ServiceHost::SetVolume(int32_t index, float volume) { Player(index)->SetVolume(index, volume); }
void ServiceHost::SetPlayRate(int32_t index, float rate) { Player(index)->SetPlayRate(index, rate); }
double ServiceHost::GetCurrentTime(int32_t index) { return Player(index)->GetCurrentTime(index); }
bool ServiceHost::IsPlaying(int32_t index) { return Player(index)->IsPlaying(index); }
void ServiceHost::ForceDispose(int32_t index) { Player(index)->ForceDispose(index); }
void ServiceHost::SetPlayerHook(int32_t index, int32_t hook, ScriptDelegate action) {
  // Indexed by the same number that is cast to PlayerHook, so both orders must agree. Hook 1 on
  // player 0 is labelled "OnFirstFrameReady of video player 0".
  static constexpr const char* kNames[] = {"OnReadyToPlay", "OnFirstFrameReady", "OnFinishPlaying"};
  // Must come before the number is used as an array index and cast to the enum.
  if (hook < 0 || hook > 2) throw std::runtime_error("no video player hook " + std::to_string(hook));
  std::shared_ptr<ServicePort> port = Player(index);
  port->SetPlayerHook(index, static_cast<PlayerHook>(hook),
                      MakeHostAction<>(std::move(action), std::string(kNames[hook]) + " of video player " + std::to_string(index)));
}
void ServiceHost::SetOrientationAction(ScriptDelegate action) {
  Port()->SetOrientationAction(MakeHostAction<>(std::move(action), "OrientationAction"));
}
std::string ServiceHost::StreamingAssetsPath() { return Application::StreamingAssetsPath(); }

}  // namespace engine
