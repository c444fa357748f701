/*
 * Answers the script side's service calls by passing them to the host's log collector, warm-up
 * video and media players. The port has no fields: each call looks up its target afresh, so it can
 * be installed before a collector or a player exists. Players are addressed by their place in the
 * registry, and scene objects cross the boundary as integer ids through SceneRefs.
 */
#include "host/ServiceBindings.h"

#include <memory>
#include <stdexcept>

#include "engine/script/SceneRefs.h"
#include "engine/script/ServiceHost.h"
#include "host/HotFixMgr.h"
#include "services/MediaPlayerMgr.h"

namespace Tavrel {

namespace {

class HostServicePort : public engine::ServicePort {
 public:
  bool HasLogCollector() override { return static_cast<bool>(HotFixMgr::logCollector); }
  // Throws while there is no collector, as SetUserName does; HasLogCollector is the question to
  // ask first.
  std::string UserName() override { return Collector().UserName; }
  void SetUserName(const std::string& name) override { Collector().UserName = name; }
  int64_t WarmupVideoId() override { return engine::SceneRefs::Export(HotFixMgr::MWarmupVideo.Get()); }

  // Valid indexes run from 0 to this count less one. Others make the registry's at() throw: -1,
  // for example, becomes a huge size_t and is out of range too.
  int32_t MediaPlayerCount() override { return static_cast<int32_t>(MediaPlayerMgr::Instance()->MediaPlayers().size()); }
  void SetMediaPlayer(int32_t index, int64_t transformId) override {
    Player(index).SetMediaPlayer(&engine::SceneRefs::Get<engine::Transform>(transformId));
  }
  void Open(int32_t index, const std::string& path, bool autoPlay) override { Player(index).Open(path, autoPlay); }
  void Play(int32_t index) override { Player(index).Play(); }
  void Pause(int32_t index) override { Player(index).Pause(); }
  void Stop(int32_t index) override { Player(index).Stop(); }
  void Seek(int32_t index, double seconds) override { Player(index).Seek(seconds); }
  void SetLoop(int32_t index, bool loop) override { Player(index).SetLoop(loop); }
  void SetVolume(int32_t index, float volume) override { Player(index).SetVolume(volume); }
  void SetPlayRate(int32_t index, float rate) override { Player(index).SetPlayRate(rate); }
  double GetCurrentTime(int32_t index) override { return Player(index).GetCurrentTime(); }
  bool IsPlaying(int32_t index) override { return Player(index).IsPlaying(); }
  void ForceDispose(int32_t index) override { Player(index).ForceDispose(); }
  // Each hook has one slot, so a new action replaces the last and an empty one clears it. The
  // player keeps the action, so whatever it captures must stay valid until then.
  void SetPlayerHook(int32_t index, engine::PlayerHook hook, std::function<void()> action) override {
    MediaPlayerAdaptor& player = Player(index);
    // A value outside these three hooks changes nothing, though the index has already been
    // checked.
    switch (hook) {
      case engine::PlayerHook::ReadyToPlay: player.OnReadyToPlay = std::move(action); break;
      case engine::PlayerHook::FirstFrameReady: player.OnFirstFrameReady = std::move(action); break;
      case engine::PlayerHook::FinishPlaying: player.OnFinishPlaying = std::move(action); break;
    }
  }
  // One slot for the whole registry, not one for each player.
  void SetOrientationAction(std::function<void()> action) override { MediaPlayerMgr::Instance()->OrientationAction = std::move(action); }

 private:
  static LogCollector& Collector() {
    if (!HotFixMgr::logCollector) throw std::runtime_error("the host has no log collector yet");
    return *HotFixMgr::logCollector;
  }
  // The index is checked against the registry before a player member runs.
  static MediaPlayerAdaptor& Player(int32_t index) { return *MediaPlayerMgr::Instance()->MediaPlayers().at(static_cast<size_t>(index)); }
};

}  // namespace

void InstallServicePort() { engine::ServiceHost::SetPort(std::make_shared<HostServicePort>()); }

}  // namespace Tavrel
