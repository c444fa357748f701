// A small, stable set of playback operations over one video player, for the host controller
// and the game layer: open a file path or URL, play, pause, stop, seek, loop, rate (at most
// 3.0), volume, position, dispose; three completion hooks; and every player event written to
// the log as the table below has it (whatever the log switch says).
//
//   ready to play -> OnReadyToPlay, "加载完毕准备播放"    first frame -> OnFirstFrameReady, "渲染第一帧"
//   finished -> OnFinishPlaying, "播放结束"               closing -> "媒体关闭"    error -> "发生错误"
//   stalled -> "媒体停止，与媒体流失去连接"                unstalled -> "与媒体流恢复连接"
//   playlist item -> "在播放列表中播放新项目"             playlist finished -> "播放列表播放结束"
//
// The action runs first, then its line is logged. An adaptor whose player was destroyed does
// nothing (its reads give 0 and false).
// Thread rules: main thread only; events arrive on it.
#pragma once

#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/video/VideoPlayer.h"

namespace Tavrel {

class MediaPlayerAdaptor {
 public:
  static constexpr float kMaxPlayRate = 3.0f;
  using Action = std::function<void()>;

  explicit MediaPlayerAdaptor(engine::VideoPlayer* mediaPlayer);
  ~MediaPlayerAdaptor();
  MediaPlayerAdaptor(const MediaPlayerAdaptor&) = delete;
  MediaPlayerAdaptor& operator=(const MediaPlayerAdaptor&) = delete;

  engine::VideoPlayer* mediaPlayer() const { return mediaPlayer_.Get(); }
  Action OnReadyToPlay;
  Action OnFirstFrameReady;
  Action OnFinishPlaying;

  // Shows this player on the display component of `transform`'s object; an object without one
  // gets one that scales the video to fit (an existing one keeps its scale mode).
  void SetMediaPlayer(engine::Transform* transform);
  void Open(const std::string& path, bool autoPlay);
  void SetPlayRate(float rate);
  void Seek(double d);
  void Play();
  void Pause();
  void Stop();
  void SetLoop(bool loop);
  void SetVolume(float value);
  double GetCurrentTime() const;
  bool IsPlaying() const;
  void ForceDispose();

  // The event subscriber.
  void MediaEvent(engine::VideoPlayer& mp, engine::VideoEvent et, int ec);

 private:
  engine::Handle<engine::VideoPlayer> mediaPlayer_;
  int listenerId_ = 0;
};

}  // namespace Tavrel
