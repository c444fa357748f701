#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "MpvApi.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

namespace {

std::atomic<bool> g_audio{false};
std::atomic<bool> g_engineClock{false};

// Locations a player may open: absolute paths and file, http and https URLs. Anything else
// (libmpv's own protocols, relative paths that it would read as options or devices) is refused.
bool AllowedLocation(const std::string& location) {
  if (location.starts_with('/')) return true;
  for (const char* scheme : {"file://", "http://", "https://"}) {
    if (location.size() > std::strlen(scheme) &&
        std::equal(scheme, scheme + std::strlen(scheme), location.begin(), [](char a, char b) { return a == std::tolower(b); }))
      return true;
  }
  return false;
}

}  // namespace

const char* VideoEventName(VideoEvent event) {
  switch (event) {
    case VideoEvent::ReadyToPlay: return "ReadyToPlay";
    case VideoEvent::Started: return "Started";
    case VideoEvent::FirstFrameReady: return "FirstFrameReady";
    case VideoEvent::FinishedPlaying: return "FinishedPlaying";
    case VideoEvent::Closing: return "Closing";
    case VideoEvent::Error: return "Error";
    case VideoEvent::Stalled: return "Stalled";
    case VideoEvent::Unstalled: return "Unstalled";
    case VideoEvent::PlaylistItemChanged: return "PlaylistItemChanged";
    case VideoEvent::PlaylistFinished: return "PlaylistFinished";
    case VideoEvent::MetaDataReady: return "MetaDataReady";
    case VideoEvent::Seeking: return "Seeking";
    case VideoEvent::SeekComplete: return "SeekComplete";
  }
  return "Unknown";
}

// One libmpv instance with its software render context. Its callbacks run on libmpv's
// threads and only note that there is news.
struct VideoPlayer::Mpv {
  mpv_handle* handle = nullptr;
  mpv_render_context* render = nullptr;
  std::mutex lock;
  std::condition_variable changed;
  bool news = false;
  std::atomic<bool> frameDue{false};
  bool loaded = false;        // a media item is open
  bool firstFrame = false;    // its first frame was drawn
  bool seeking = false;
  bool stalled = false;
  int64_t pictures = 0;  // new pictures of the media drawn (redraws not counted)
  bool ended = false;  // the media ended (finished, failed or closed): nothing more comes
  std::vector<uint8_t> frame;  // libmpv draws here (aligned rows, with slack)
  std::vector<uint8_t> picture;  // a drawn picture, tight RGBA rows, for the texture

  // On the real clock pictures are drawn on a thread of their own, so the frame hook only
  // takes the latest one. The main thread sets the size wanted; the render thread hands over
  // `ready` (with its size) and counts it.
  std::thread renderThread;
  std::mutex renderLock;
  std::condition_variable renderWake;
  bool stop = false;
  int wantWidth = 0, wantHeight = 0;
  std::vector<uint8_t> ready;
  int readyWidth = 0, readyHeight = 0;
  bool readyFresh = false;
  int64_t readyCount = 0, takenCount = 0;
  double drawSeconds = 0;  // spent drawing pictures, on whichever thread draws them

  ~Mpv() {
    if (renderThread.joinable()) {
      {
        std::lock_guard<std::mutex> guard(renderLock);
        stop = true;
      }
      renderWake.notify_all();
      renderThread.join();
    }
    if (render) mpv_render_context_free(render);  // before the handle, as libmpv asks
    if (handle) mpv_terminate_destroy(handle);
  }
  void WakeRenderer() {
    {
      std::lock_guard<std::mutex> guard(renderLock);
    }
    renderWake.notify_all();
  }
  void Notify() {
    {
      std::lock_guard<std::mutex> guard(lock);
      news = true;
    }
    changed.notify_all();
  }
  void SetFlag(const char* name, bool on) {
    int flag = on ? 1 : 0;
    mpv_set_property(handle, name, MPV_FORMAT_FLAG, &flag);
  }
  void SetDouble(const char* name, double value) { mpv_set_property(handle, name, MPV_FORMAT_DOUBLE, &value); }
  double GetDouble(const char* name) const {
    double value = 0;
    return mpv_get_property(handle, name, MPV_FORMAT_DOUBLE, &value) >= 0 ? value : 0;
  }
  int64_t GetInt(const char* name) const {
    int64_t value = 0;
    return mpv_get_property(handle, name, MPV_FORMAT_INT64, &value) >= 0 ? value : 0;
  }
  bool GetFlag(const char* name) const {
    int flag = 0;
    return mpv_get_property(handle, name, MPV_FORMAT_FLAG, &flag) >= 0 && flag;
  }
  void Command(std::initializer_list<const char*> words) {
    std::vector<const char*> args(words);
    args.push_back(nullptr);
    mpv_command_async(handle, 0, args.data());
  }
};

namespace {

// The texture size for a picture of `width` x `height`: scaled down into the largest allowed,
// aspect kept; 0 x 0 while the size is unknown.
std::pair<int, int> TextureSize(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return {0, 0};
  const double scale = std::min({1.0, static_cast<double>(VideoPlayer::kMaxTextureWidth) / width,
                                 static_cast<double>(VideoPlayer::kMaxTextureHeight) / height});
  return {static_cast<int>(std::max<int64_t>(1, static_cast<int64_t>(width * scale))),
          static_cast<int>(std::max<int64_t>(1, static_cast<int64_t>(height * scale)))};
}

// Draws the current picture at `width` x `height` into `out` as tight RGBA rows. libmpv's
// scalers may write past each row's end, up to the stride, and past the last row, so it draws
// into `scratch` (64-byte rows, with slack) first. Only mpv_render_* calls: safe on the render
// thread. `fresh`: a new picture of the media, not a redraw of the last one.
bool RenderPicture(mpv_render_context* render, int width, int height, std::vector<uint8_t>& scratch, std::vector<uint8_t>& out,
                   bool& fresh) {
  int size[2] = {width, height};
  size_t stride = (static_cast<size_t>(width) * 4 + 63) / 64 * 64;
  scratch.resize(stride * (static_cast<size_t>(height) + 1) + 64);
  uint8_t* target = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(scratch.data()) + 63) / 64 * 64);
  mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                               {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("rgb0")},
                               {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                               {MPV_RENDER_PARAM_SW_POINTER, target},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  mpv_render_frame_info info{};
  mpv_render_param infoParam{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
  fresh = mpv_render_context_get_info(render, infoParam) >= 0 && (info.flags & MPV_RENDER_FRAME_INFO_PRESENT) &&
          !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW);
  if (mpv_render_context_render(render, params) < 0) return false;
  const size_t row = static_cast<size_t>(width) * 4;
  out.resize(row * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = target + stride * static_cast<size_t>(y);
    uint8_t* to = out.data() + row * static_cast<size_t>(y);
    std::memcpy(to, from, row);
    for (size_t x = 3; x < row; x += 4) to[x] = 255;  // "rgb0" leaves the fourth byte open
  }
  return true;
}

}  // namespace

// The render thread of a real-clock player: draws each picture libmpv has due, at the size the
// main thread last asked for, and hands it over.
void VideoPlayer::RenderLoop(Mpv* mpv) {
  std::vector<uint8_t> scratch, back;
  std::unique_lock<std::mutex> lock(mpv->renderLock);
  for (;;) {
    mpv->renderWake.wait(lock, [&] { return mpv->stop || (mpv->frameDue.load() && mpv->wantWidth > 0); });
    if (mpv->stop) return;
    mpv->frameDue.store(false);
    const int width = mpv->wantWidth, height = mpv->wantHeight;
    lock.unlock();
    mpv_render_context_update(mpv->render);
    bool fresh = false;
    const auto start = std::chrono::steady_clock::now();
    const bool drawn = RenderPicture(mpv->render, width, height, scratch, back, fresh);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lock.lock();
    mpv->drawSeconds += seconds;
    if (drawn) {
      std::swap(back, mpv->ready);
      mpv->readyWidth = width;
      mpv->readyHeight = height;
      mpv->readyFresh = mpv->readyFresh || fresh;
      ++mpv->readyCount;
    }
    lock.unlock();
    if (drawn) mpv->Notify();
    lock.lock();
  }
}

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetAudioOutput(bool on) { g_audio.store(on); }
bool VideoPlayer::AudioOutput() { return g_audio.load(); }
void VideoPlayer::SetFollowEngineClock(bool on) { g_engineClock.store(on); }
bool VideoPlayer::FollowEngineClock() { return g_engineClock.load(); }

int VideoPlayer::AddListener(Listener listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void VideoPlayer::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void VideoPlayer::Raise(VideoEvent event, int code) {
  // A copy: a listener may add or remove listeners, or close the player.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    try {
      listener(*this, event, code);
    } catch (...) {
      Debug::Write(LogType::Exception, std::string("video event ") + VideoEventName(event) + ": " + Debug::FailureText(std::current_exception()),
                   {});
    }
  }
}

void VideoPlayer::Open(const std::string& location, bool autoPlay) {
  Close();
  location_ = location;
  if (!AllowedLocation(location)) {
    Debug::LogWarning("video: \"" + location + "\" is neither an absolute path nor a file, http or https URL");
    Raise(VideoEvent::Error, MPV_ERROR_UNSUPPORTED);
    return;
  }
  auto mpv = std::make_unique<Mpv>();
  mpv->handle = mpv_create();
  if (!mpv->handle) {
    Debug::LogError("video: libmpv could not start");
    Raise(VideoEvent::Error, MPV_ERROR_NOMEM);
    return;
  }
  mpv_handle* h = mpv->handle;
  // Frames come to us; nothing of the user's setup is read and no helper program runs.
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
           {"vo", "libmpv"}, {"ao", g_audio.load() && !g_engineClock.load() ? "auto" : "null"}, {"hwdec", "no"}, {"idle", "yes"}, {"keep-open", "no"},
           {"config", "no"}, {"load-scripts", "no"}, {"ytdl", "no"}, {"terminal", "no"}, {"input-default-bindings", "no"},
           {"osc", "no"}, {"audio-display", "no"}, {"network-timeout", "15"}, {"hr-seek", "yes"}, {"profile", "sw-fast"}}) {
    mpv_set_option_string(h, name, value);
  }
  engineClock_ = g_engineClock.load();
  wantPlaying_ = autoPlay;
  clock_ = 0;
  frameIndex_ = 0;
  // On the engine's clock libmpv never runs by itself: it is stepped, with no sound to wait for.
  mpv_set_option_string(h, "pause", autoPlay && !engineClock_ ? "no" : "yes");
  if (engineClock_) {
    mpv_set_option_string(h, "aid", "no");
    // One decoding and one scaling thread: the picture's rows are otherwise cut into as many
    // slices as the machine has cores, and the slices' edges round differently, so the same
    // frame would draw differently on machines of other sizes.
    mpv_set_option_string(h, "vd-lavc-threads", "1");
    mpv_set_option_string(h, "zimg-threads", "1");
  }
  if (mpv_initialize(h) < 0) {
    Debug::LogError("video: libmpv could not start");
    Raise(VideoEvent::Error, MPV_ERROR_UNINITIALIZED);
    return;
  }
  mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)}, {MPV_RENDER_PARAM_INVALID, nullptr}};
  if (mpv_render_context_create(&mpv->render, h, params) < 0) {
    Debug::LogError("video: libmpv has no software renderer");
    Raise(VideoEvent::Error, MPV_ERROR_UNSUPPORTED);
    return;
  }
  Mpv* raw = mpv.get();
  mpv_set_wakeup_callback(h, [](void* self) { static_cast<Mpv*>(self)->Notify(); }, raw);
  mpv_render_context_set_update_callback(
      mpv->render,
      [](void* self) {
        auto* mpv = static_cast<Mpv*>(self);
        mpv->frameDue.store(true);
        mpv->WakeRenderer();
        mpv->Notify();
      },
      raw);
  mpv_observe_property(h, 1, "paused-for-cache", MPV_FORMAT_FLAG);
  mpv_set_option_string(h, "loop-file", looping_ ? "inf" : "no");
  mpv->SetDouble("speed", rate_);
  mpv->SetDouble("volume", volume_ * 100.0);
  if (!engineClock_) mpv->renderThread = std::thread(&VideoPlayer::RenderLoop, raw);
  mpv_ = std::move(mpv);
  mpv_->Command({"loadfile", location.c_str()});
}

void VideoPlayer::Close() {
  if (!mpv_) return;
  if (mpv_->loaded) Raise(VideoEvent::Closing);
  mpv_.reset();
  texture_.reset();
  framesDrawn_ = 0;
  location_.clear();
}

bool VideoPlayer::HasMedia() const { return mpv_ && mpv_->loaded; }

double VideoPlayer::DrawSeconds() const {
  if (!mpv_) return 0;
  std::lock_guard<std::mutex> guard(mpv_->renderLock);
  return mpv_->drawSeconds;
}

void VideoPlayer::Play() {
  wantPlaying_ = true;
  if (mpv_ && !engineClock_) mpv_->SetFlag("pause", false);
}

void VideoPlayer::Pause() {
  wantPlaying_ = false;
  if (mpv_ && !engineClock_) mpv_->SetFlag("pause", true);
}

void VideoPlayer::Stop() {
  if (!mpv_) return;
  Pause();
  Seek(0);
}

void VideoPlayer::Seek(double seconds) {
  if (!mpv_ || !mpv_->loaded) return;
  const std::string target = std::to_string(std::max(0.0, seconds));
  if (!engineClock_) {
    mpv_->Command({"seek", target.c_str(), "absolute+exact"});
    return;
  }
  // On the engine's clock the seek is done, its frame shown, before this returns.
  const int64_t pictures = mpv_->pictures;
  mpv_->seeking = true;
  mpv_->Command({"seek", target.c_str(), "absolute+exact"});
  if (PumpUntil([&] { return !mpv_->seeking && mpv_->pictures > pictures; })) {
    double fps = mpv_->GetDouble("container-fps");
    if (fps <= 0) fps = 30;
    frameIndex_ = std::llround(mpv_->GetDouble("time-pos") * fps);
    clock_ = static_cast<double>(frameIndex_) / fps;
  }
}

void VideoPlayer::SetLooping(bool loop) {
  looping_ = loop;
  if (mpv_) mpv_set_property_string(mpv_->handle, "loop-file", loop ? "inf" : "no");
}

void VideoPlayer::SetPlaybackRate(double rate) {
  rate_ = std::clamp(rate, 0.01, 100.0);  // libmpv's own limits
  if (mpv_) mpv_->SetDouble("speed", rate_);
}

void VideoPlayer::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (mpv_) mpv_->SetDouble("volume", volume_ * 100.0);
}

double VideoPlayer::Time() const { return HasMedia() ? mpv_->GetDouble("time-pos") : 0; }
double VideoPlayer::Duration() const { return HasMedia() ? mpv_->GetDouble("duration") : 0; }
bool VideoPlayer::IsPlaying() const {
  if (!HasMedia()) return false;
  if (engineClock_) return wantPlaying_;
  return !mpv_->GetFlag("pause") && !mpv_->GetFlag("eof-reached");
}

bool VideoPlayer::WaitForActivity(std::chrono::milliseconds limit) {
  if (!mpv_) return false;
  std::unique_lock<std::mutex> lock(mpv_->lock);
  const bool news = mpv_->changed.wait_for(lock, limit, [this] { return mpv_->news; });
  mpv_->news = false;
  return news;
}

void VideoPlayer::Update() {
  if (!mpv_) return;
  if (engineClock_) {
    FollowClock();
    return;
  }
  PumpEvents();
  if (mpv_) TakePicture();
}

void VideoPlayer::TakePicture() {
  const auto [width, height] = TextureSize(mpv_->GetInt("dwidth"), mpv_->GetInt("dheight"));
  bool resized = false;
  {
    std::lock_guard<std::mutex> guard(mpv_->renderLock);
    if (width != mpv_->wantWidth || height != mpv_->wantHeight) {
      mpv_->wantWidth = width;
      mpv_->wantHeight = height;
      resized = width > 0;
    }
  }
  if (resized) {  // the picture shown so far (the first one, a paused one) again at its size
    mpv_->frameDue.store(true);
    mpv_->WakeRenderer();
  }
  bool fresh = false;
  {
    std::lock_guard<std::mutex> guard(mpv_->renderLock);
    if (mpv_->readyCount == mpv_->takenCount) return;
    mpv_->takenCount = mpv_->readyCount;
    std::swap(mpv_->ready, mpv_->picture);
    fresh = mpv_->readyFresh;
    mpv_->readyFresh = false;
    if (!texture_ || texture_->Width() != mpv_->readyWidth || texture_->Height() != mpv_->readyHeight) {
      texture_ = std::make_shared<Texture>(mpv_->readyWidth, mpv_->readyHeight);
      texture_->name = "video";
    }
  }
  ShowPicture(fresh);
}

// The drawn picture (mpv_->picture, at the texture's size) goes into the texture; the old
// pixels come back for the next one.
void VideoPlayer::ShowPicture(bool fresh) {
  std::swap(texture_->MutablePixels(), mpv_->picture);
  texture_->MarkChanged();
  ++framesDrawn_;
  if (fresh) ++mpv_->pictures;
  // The first new picture of the media, not an empty one drawn before it.
  if (fresh && !mpv_->firstFrame && mpv_->loaded) {
    mpv_->firstFrame = true;
    Raise(VideoEvent::FirstFrameReady);
  }
}

bool VideoPlayer::PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kClockWaitLimit;
  for (;;) {
    PumpEvents();
    if (!mpv_) return false;  // a listener closed the player, or the media failed
    DrawFrame();
    if (!mpv_) return false;
    if (done()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      Debug::LogWarning("video: libmpv did not answer within " + std::to_string(kClockWaitLimit.count()) + " ms for \"" + location_ + "\"");
      return false;
    }
    WaitForActivity(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
  }
}

// Engine-clock mode, once a frame: the media loaded and its first frame shown, then one video
// frame stepped for each frame's worth of engine time.
void VideoPlayer::FollowClock() {
  bool ended = false;
  const int listener = AddListener([&](VideoPlayer&, VideoEvent e, int) {
    ended = ended || e == VideoEvent::FinishedPlaying || e == VideoEvent::Error || e == VideoEvent::Closing;
  });
  struct Unlisten {
    VideoPlayer* self;
    int id;
    ~Unlisten() { self->RemoveListener(id); }
  } unlisten{this, listener};
  if (mpv_->ended) return;
  if (!mpv_->firstFrame && !PumpUntil([&] { return ended || mpv_->firstFrame; })) return;
  if (ended || !wantPlaying_ || !mpv_->loaded || appPaused_) return;
  clock_ += Time::UnscaledDeltaTime() * rate_;
  const double duration = mpv_->GetDouble("duration");
  if (duration > 0 && clock_ >= duration) {
    if (!looping_) {
      // The end on the engine's clock: the last picture stays, and nothing more comes.
      mpv_->ended = true;
      wantPlaying_ = false;
      Raise(VideoEvent::FinishedPlaying);
      return;
    }
    clock_ = std::fmod(clock_, duration);
  }
  // The picture due is the one the clock has reached. The next one comes by a frame step (quick);
  // when libmpv lands elsewhere, or a jump is due, an exact seek shows the due picture. So the
  // same picture shows at the same engine time, run after run.
  double fps = mpv_->GetDouble("container-fps");
  if (fps <= 0) fps = 30;
  const auto due = static_cast<int64_t>(std::floor(clock_ * fps + 1e-6));
  if (due == frameIndex_) return;
  const auto show = [&](std::initializer_list<const char*> command, bool seek) {
    const int64_t pictures = mpv_->pictures;
    mpv_->seeking = seek;
    mpv_->Command(command);
    return PumpUntil([&] { return ended || (!mpv_->seeking && mpv_->pictures > pictures); }) && !ended;
  };
  bool shown = due == frameIndex_ + 1 && show({"frame-step"}, false);
  if (ended || !mpv_) return;
  if (!shown || std::llround(mpv_->GetDouble("time-pos") * fps) != due) {
    const std::string target = std::to_string(static_cast<double>(due) / fps);
    if (!show({"seek", target.c_str(), "absolute+exact"}, true)) return;
  }
  frameIndex_ = due;
}

void VideoPlayer::OnDestroy() { Close(); }

void VideoPlayer::OnApplicationPause(bool paused) {
  if (paused == appPaused_) return;
  appPaused_ = paused;
  if (!mpv_ || engineClock_) return;  // the engine's clock holds by itself (see FollowClock)
  if (paused) {
    resumeAfterAppPause_ = !mpv_->GetFlag("pause");
    if (resumeAfterAppPause_) mpv_->SetFlag("pause", true);
  } else if (resumeAfterAppPause_) {
    resumeAfterAppPause_ = false;
    if (wantPlaying_) mpv_->SetFlag("pause", false);
  }
}

void VideoPlayer::PumpEvents() {
  for (;;) {
    if (!mpv_) return;  // a listener closed the player
    mpv_event* event = mpv_wait_event(mpv_->handle, 0);
    switch (event->event_id) {
      case MPV_EVENT_NONE:
        return;
      case MPV_EVENT_FILE_LOADED:
        mpv_->loaded = true;
        mpv_->firstFrame = false;
        Raise(VideoEvent::MetaDataReady);
        Raise(VideoEvent::ReadyToPlay);
        break;
      case MPV_EVENT_SEEK:
        mpv_->seeking = true;
        Raise(VideoEvent::Seeking);
        break;
      case MPV_EVENT_PLAYBACK_RESTART:
        if (mpv_->seeking) {
          mpv_->seeking = false;
          Raise(VideoEvent::SeekComplete);
        } else if (!mpv_->GetFlag("pause")) {
          Raise(VideoEvent::Started);
        }
        break;
      case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<mpv_event_end_file*>(event->data);
        const bool wasLoaded = mpv_->loaded;
        mpv_->loaded = false;
        mpv_->ended = true;
        if (end->reason == MPV_END_FILE_REASON_EOF) {
          Raise(VideoEvent::FinishedPlaying);
        } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
          Debug::LogWarning("video: cannot play \"" + location_ + "\": " + mpv_error_string(end->error));
          Raise(VideoEvent::Error, end->error);
        } else if (wasLoaded) {
          Raise(VideoEvent::Closing);
        }
        break;
      }
      case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<mpv_event_property*>(event->data);
        // The observation reports the first value too: only changes are news.
        if (property->format == MPV_FORMAT_FLAG && std::strcmp(property->name, "paused-for-cache") == 0) {
          const bool stalled = *static_cast<int*>(property->data) != 0;
          if (stalled != mpv_->stalled) {
            mpv_->stalled = stalled;
            Raise(stalled ? VideoEvent::Stalled : VideoEvent::Unstalled);
          }
        }
        break;
      }
      default:
        break;
    }
  }
}

// Engine-clock players draw on the main thread, inside the frame hook that waits for them.
void VideoPlayer::DrawFrame() {
  if (!mpv_->frameDue.exchange(false)) return;
  if (!(mpv_render_context_update(mpv_->render) & MPV_RENDER_UPDATE_FRAME)) return;
  const auto [width, height] = TextureSize(mpv_->GetInt("dwidth"), mpv_->GetInt("dheight"));
  if (width <= 0) return;
  bool fresh = false;
  const auto start = std::chrono::steady_clock::now();
  const bool drawn = RenderPicture(mpv_->render, width, height, mpv_->frame, mpv_->picture, fresh);
  {
    std::lock_guard<std::mutex> guard(mpv_->renderLock);
    mpv_->drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (!drawn) return;
  if (!texture_ || texture_->Width() != width || texture_->Height() != height) {
    texture_ = std::make_shared<Texture>(width, height);
    texture_->name = "video";
  }
  ShowPicture(fresh);
}

}  // namespace engine
