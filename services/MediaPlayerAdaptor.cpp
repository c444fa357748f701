/*
 * Forwards playback calls to one engine video player and turns that player's events into hooks and
 * log lines. The player is held through a handle, which the forwarding methods ask again on every
 * call, so a player destroyed meanwhile makes the call a no-op instead of a dangling access. The
 * constructor subscribes MediaEvent and the destructor unsubscribes it. In between, an event runs
 * the hook set at that moment, if it has one, and then writes its line.
 */
#include "services/MediaPlayerAdaptor.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/video/VideoDisplay.h"

namespace Tavrel {

MediaPlayerAdaptor::MediaPlayerAdaptor(engine::VideoPlayer* mediaPlayer) : mediaPlayer_(mediaPlayer) {
  if (mediaPlayer) {
    // The lambda holds a bare `this`, so the subscription must end before the adaptor does. The id
    // kept here lets the destructor do that, and the deleted copy operations keep it with one
    // owner.
    listenerId_ = mediaPlayer->AddListener([this](engine::VideoPlayer& mp, engine::VideoEvent et, int ec) { MediaEvent(mp, et, ec); });
  }
}

MediaPlayerAdaptor::~MediaPlayerAdaptor() {
  // Only a living player still has a listener to drop; the handle gives null for a destroyed one.
  if (engine::VideoPlayer* player = mediaPlayer_.Get()) player->RemoveListener(listenerId_);
}

void MediaPlayerAdaptor::SetMediaPlayer(engine::Transform* transform) {
  if (!transform) return;
  engine::GameObject& object = transform->GetGameObject();
  auto* display = object.GetComponent<engine::VideoDisplay>();
  if (!display) {
    display = object.AddComponent<engine::VideoDisplay>();
    if (!display) return;
    display->SetScaleMode(engine::VideoScaleMode::ScaleToFit);
  }
  display->SetPlayer(mediaPlayer_.Get());
}

void MediaPlayerAdaptor::Open(const std::string& path, bool autoPlay) {
  if (engine::VideoPlayer* player = mediaPlayer_.Get()) player->Open(path, autoPlay);
}

void MediaPlayerAdaptor::SetPlayRate(float rate) {
  // Only the top is bounded: 5 becomes 3, while 0.5 passes unchanged, as would zero or a negative
  // rate.
  if (engine::VideoPlayer* player = mediaPlayer_.Get()) player->SetPlaybackRate(std::min(rate, kMaxPlayRate));
}

void MediaPlayerAdaptor::Seek(double d) {
  if (engine::VideoPlayer* player = mediaPlayer_.Get()) player->Seek(d);
}

void MediaPlayerAdaptor::Play() {
  if (engine::VideoPlayer* player = mediaPlayer_.Get()) player->Play();
}

void MediaPlayerAdaptor::Pause() {
  if (engine::VideoPlayer* player = mediaPlayer_.Get()) player->Pause();
}

void MediaPlayerAdaptor::Stop() {
  if (engine::VideoPlayer* player = mediaPlayer_.Get()) player->Stop();
}

void MediaPlayerAdaptor::SetLoop(bool loop) {
  if (engine::VideoPlayer* player = mediaPlayer_.Get()) player->SetLooping(loop);
}

void MediaPlayerAdaptor::SetVolume(float value) {
  if (engine::VideoPlayer* player = mediaPlayer_.Get()) player->SetVolume(value);
}

double MediaPlayerAdaptor::GetCurrentTime() const {
  const engine::VideoPlayer* player = mediaPlayer_.Get();
  return player ? player->Time() : 0;
}

bool MediaPlayerAdaptor::IsPlaying() const {
  const engine::VideoPlayer* player = mediaPlayer_.Get();
  return player && player->IsPlaying();
}

void MediaPlayerAdaptor::ForceDispose() {
  if (engine::VideoPlayer* player = mediaPlayer_.Get()) player->Close();
}

// The error code is not used, so every error gives the same line whatever its cause.
void MediaPlayerAdaptor::MediaEvent(engine::VideoPlayer&, engine::VideoEvent et, int) {
  // An unset hook is skipped, and the log line of its event still follows.
  const auto run = [](Action action) {  // a copy: a hook may replace itself
    if (action) action();
  };
  switch (et) {
    case engine::VideoEvent::ReadyToPlay:
      run(OnReadyToPlay);
      engine::Debug::Log("加载完毕准备播放");
      break;
    case engine::VideoEvent::FirstFrameReady:
      run(OnFirstFrameReady);
      engine::Debug::Log("渲染第一帧");
      break;
    case engine::VideoEvent::FinishedPlaying:
      run(OnFinishPlaying);
      engine::Debug::Log("播放结束");
      break;
    case engine::VideoEvent::Closing: engine::Debug::Log("媒体关闭"); break;
    case engine::VideoEvent::Error: engine::Debug::Log("发生错误"); break;
    case engine::VideoEvent::Stalled: engine::Debug::Log("媒体停止，与媒体流失去连接"); break;
    case engine::VideoEvent::Unstalled: engine::Debug::Log("与媒体流恢复连接"); break;
    case engine::VideoEvent::PlaylistItemChanged: engine::Debug::Log("在播放列表中播放新项目"); break;
    case engine::VideoEvent::PlaylistFinished: engine::Debug::Log("播放列表播放结束"); break;
    default: break;  // meta data, started, seeking, seek complete: no line
  }
}

}  // namespace Tavrel
