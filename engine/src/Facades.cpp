// The static facades over the running engine's state.
#include <algorithm>

#include "EngineImpl.h"
#include "engine/Application.h"
#include "engine/Time.h"

namespace engine {

// Inside a fixed step this is the constant kFixedStepNanos, not the frame's own delta, so code
// that multiplies a speed by it suits either kind of update.
float Time::DeltaTime() {
  const auto& s = CurrentState();
  return static_cast<float>(NanosToSeconds(s.inFixedStep ? kFixedStepNanos : s.deltaNanos));
}
float Time::UnscaledDeltaTime() { return static_cast<float>(NanosToSeconds(CurrentState().unscaledDeltaNanos)); }
// Switches clocks by the same flag as DeltaTime(), so the two agree: during a fixed step this
// equals FixedTime().
double Time::TimeSinceStart() {
  const auto& s = CurrentState();
  return NanosToSeconds(s.inFixedStep ? s.fixedTimeNanos : s.timeNanos);
}
double Time::UnscaledTime() { return NanosToSeconds(CurrentState().unscaledNanos); }
double Time::FixedTime() { return NanosToSeconds(CurrentState().fixedTimeNanos); }
float Time::FixedDeltaTime() { return static_cast<float>(NanosToSeconds(kFixedStepNanos)); }
float Time::TimeScale() { return CurrentState().timeScale; }
// Negative scales become 0, and so does NaN, because NaN > 0 is false.
void Time::SetTimeScale(float scale) { CurrentState().timeScale = scale > 0 ? scale : 0.0f; }
int64_t Time::FrameCount() { return CurrentState().frameCount; }
bool Time::InFixedTimeStep() { return CurrentState().inFixedStep; }
// Reads the steady clock on each call, so two calls in one frame can differ; the other getters
// here return values stored in the state.
double Time::RealtimeSinceStartup() {
  const auto elapsed = std::chrono::steady_clock::now() - CurrentState().startClock;
  return std::chrono::duration<double>(elapsed).count();
}

int Application::TargetFrameRate() { return CurrentState().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { CurrentState().targetFrameRate = fps; }
int Application::Platform() { return CurrentState().options->platform; }
// A reference into the engine's options, not a copy: a caller that outlives them needs its own
// string.
const std::string& Application::PersistentDataPath() { return CurrentState().options->persistentDataPath; }
const std::string& Application::StreamingAssetsPath() { return CurrentState().options->streamingAssetsPath; }
const std::string& Application::DeviceUniqueIdentifier() { return CurrentState().options->deviceUniqueIdentifier; }
bool Application::IsFocused() { return CurrentState().focused; }
bool Application::IsPaused() { return CurrentState().paused; }
// The null test comes first and short-circuits, so the state is read only while an engine exists.
bool Application::IsPlaying() { return Engine::CurrentOrNull() != nullptr && !CurrentState().shuttingDown; }
// Only raises a flag, so the caller carries on after this returns.
void Application::Quit() { CurrentState().quitRequested = true; }
bool Application::QuitRequested() { return CurrentState().quitRequested; }

int Screen::Width() { return CurrentState().screenWidth; }
int Screen::Height() { return CurrentState().screenHeight; }
float Screen::Dpi() { return CurrentState().dpi; }
// Negative sizes are stored as 0: (-5, 720) gives 0 by 720. Code that divides by a dimension must
// expect 0.
void Screen::SetResolution(int width, int height) {
  CurrentState().screenWidth = std::max(0, width);
  CurrentState().screenHeight = std::max(0, height);
}
void Screen::SetDpi(float dpi) { CurrentState().dpi = dpi; }
ScreenOrientation Screen::Orientation() { return CurrentState().orientation; }
void Screen::SetOrientation(ScreenOrientation o) { CurrentState().orientation = o; }
bool Screen::AutorotateToPortrait() { return CurrentState().autoPortrait; }
bool Screen::AutorotateToPortraitUpsideDown() { return CurrentState().autoPortraitUpsideDown; }
bool Screen::AutorotateToLandscapeLeft() { return CurrentState().autoLandscapeLeft; }
bool Screen::AutorotateToLandscapeRight() { return CurrentState().autoLandscapeRight; }
void Screen::SetAutorotateToPortrait(bool on) { CurrentState().autoPortrait = on; }
void Screen::SetAutorotateToPortraitUpsideDown(bool on) { CurrentState().autoPortraitUpsideDown = on; }
void Screen::SetAutorotateToLandscapeLeft(bool on) { CurrentState().autoLandscapeLeft = on; }
void Screen::SetAutorotateToLandscapeRight(bool on) { CurrentState().autoLandscapeRight = on; }
int Screen::SleepTimeout() { return CurrentState().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { CurrentState().sleepTimeout = value; }

void Random::InitState(uint32_t seed) { CurrentState().random.seed(seed); }
// The upper end is excluded: Range(0, 3) yields 0, 1 or 2. An empty or reversed range returns min
// and leaves the generator untouched.
int32_t Random::Range(int32_t min, int32_t max) {
  if (max <= min) return min;
  // This distribution includes both ends, hence max - 1. The cast back loses nothing, since the
  // result lies between min and max - 1.
  std::uniform_int_distribution<int64_t> dist(min, static_cast<int64_t>(max) - 1);
  return static_cast<int32_t>(dist(CurrentState().random));
}
// Reversed ends are swapped, unlike in the integer overload, and equal ends still use up a draw.
float Random::Range(float min, float max) {
  if (max < min) std::swap(min, max);
  // Draw in [0, 1] with both ends reachable, then scale.
  const uint32_t raw = CurrentState().random() % 16777217u;  // 2^24 + 1 steps
  // A float holds integers up to 16777216 exactly, so raw converts without rounding. For Range(2,
  // 4), a raw of 8388608 gives t = 0.5 and a result of 3.
  const float t = static_cast<float>(raw) / 16777216.0f;
  return min + (max - min) * t;
}
// Can return exactly 1, so multiplying by a size to get an index can land one past the end.
float Random::Value() { return Range(0.0f, 1.0f); }

}  // namespace engine
