// The engine's video player component, on libmpv: opens a file path or a URL (file, http,
// https), plays, pauses, stops, seeks, loops, changes rate and volume, and decodes each new
// frame with libmpv's software renderer into a texture that a VideoDisplay (or any raw image)
// draws. Events reach the listeners on the main thread, from the player's frame hook, in the
// order they happened.
//
//   auto* player = object->AddComponent<engine::VideoPlayer>();
//   player->AddListener([](engine::VideoPlayer&, engine::VideoEvent e, int code) { ... });
//   player->Open("/data/warmup.mp4", /*autoPlay=*/true);
//   // each frame: player->Texture() holds the latest frame (nullptr before the first one)
//
// Audio goes to libmpv's default output when SetAudioOutput(true) was called before the
// player opened its media (a window run), and nowhere otherwise (headless runs and tests).
//
// Clocks: by default libmpv plays on the real clock and frames and events reach the texture
// and the listeners in whichever engine frame is running when libmpv has them. With
// SetFollowEngineClock(true) (stepped, reproducible runs and tests) a player opened after the
// call follows the engine's unscaled time instead: libmpv stays paused and is stepped one video
// frame at a time as engine time passes, and each frame hook waits (bounded, kClockWaitLimit)
// for what it asked for, so the media loads in the first frame after Open, its first frame
// shows in that frame too, and every later frame and event lands in the engine frame whose
// time it belongs to, run after run.
// Implemented: one media item at a time. Not implemented: playlists (their events are never
// raised), subtitles, hardware decoding.
//
// Thread rules: main thread only. libmpv decodes on threads of its own; WaitForActivity lets
// a caller (a test, a benchmark) block, bounded, until libmpv has news for the next frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Texture.h"

namespace engine {

enum class VideoEvent {
  ReadyToPlay,       // the media is loaded and can play
  Started,           // playback began or resumed
  FirstFrameReady,   // the first frame of the media is in the texture
  FinishedPlaying,   // playback reached the end (never while looping)
  Closing,           // the media is being closed (Close, a new Open, destruction)
  Error,             // the media could not be opened or read; the code says more
  Stalled,           // a stream ran dry and playback waits for data
  Unstalled,         // the stream delivers again
  PlaylistItemChanged,
  PlaylistFinished,
  MetaDataReady,     // size and length are known
  Seeking,
  SeekComplete,
};

const char* VideoEventName(VideoEvent event);

class VideoPlayer : public Behaviour {
 public:
  using Listener = std::function<void(VideoPlayer& player, VideoEvent event, int errorCode)>;
  // Frames larger than this are scaled down into the texture (aspect kept).
  static constexpr int kMaxTextureWidth = 1920;
  static constexpr int kMaxTextureHeight = 1080;

  VideoPlayer();
  ~VideoPlayer() override;

  // How long a frame hook of an engine-clock player waits for libmpv at most.
  static constexpr std::chrono::milliseconds kClockWaitLimit{5000};

  // For every player that opens media after the call.
  static void SetAudioOutput(bool on);
  static bool AudioOutput();
  static void SetFollowEngineClock(bool on);
  static bool FollowEngineClock();

  int AddListener(Listener listener);
  void RemoveListener(int id);

  // Opens `location` (an absolute path or a URL); playback starts once it is ready when
  // `autoPlay` is true, else the player waits on the first frame. Replaces any open media.
  void Open(const std::string& location, bool autoPlay);
  const std::string& Location() const { return location_; }
  // Releases the media and the decoder at once; the next Open starts from nothing.
  void Close();
  bool HasMedia() const;

  void Play();
  void Pause();
  // Pauses and goes back to the start, keeping the media open.
  void Stop();
  // Moves to `seconds` (exact, not the nearest key frame).
  void Seek(double seconds);
  void SetLooping(bool loop);
  bool Looping() const { return looping_; }
  void SetPlaybackRate(double rate);
  double PlaybackRate() const { return rate_; }
  // 0 silent to 1 full.
  void SetVolume(float volume);
  float Volume() const { return volume_; }

  // The playback position in seconds (0 without media).
  double Time() const;
  // Length of the media in seconds (0 while unknown).
  double Duration() const;
  bool IsPlaying() const;
  // The latest frame (RGBA, top row first), or nullptr before the first one.
  const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
  // Frames decoded into the texture since the media was opened.
  int64_t FramesDrawn() const { return framesDrawn_; }
  // Seconds spent drawing those pictures (on the render thread of a real-clock player, in the
  // frame hook of an engine-clock one).
  double DrawSeconds() const;

  // Blocks until libmpv has an event or a new frame for the next frame hook, or `limit` passed.
  bool WaitForActivity(std::chrono::milliseconds limit);

  void Update() override;
  void OnDestroy() override;
  // While the app is paused (in the background) the video holds, and goes on after.
  void OnApplicationPause(bool paused) override;

 private:
  struct Mpv;
  void Raise(VideoEvent event, int code = 0);
  void PumpEvents();
  void DrawFrame();
  void TakePicture();
  void ShowPicture(bool fresh);
  static void RenderLoop(Mpv* mpv);
  // Engine-clock mode: pumps events and frames until `done` holds or the wait limit passed.
  bool PumpUntil(const std::function<bool()>& done);
  void FollowClock();

  std::unique_ptr<Mpv> mpv_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListener_ = 1;
  std::string location_;
  bool looping_ = false;
  double rate_ = 1.0;
  float volume_ = 1.0f;
  std::shared_ptr<Texture> texture_;
  int64_t framesDrawn_ = 0;
  // Engine-clock mode: on for the open media, whether it should play, and the video time the
  // engine's clock has reached.
  bool engineClock_ = false;
  bool wantPlaying_ = false;
  double clock_ = 0;
  int64_t frameIndex_ = 0;  // the media frame shown, counted from the start
  bool appPaused_ = false;
  bool resumeAfterAppPause_ = false;
};

}  // namespace engine
