// The engine's own platform members as the game layer reaches them: frame time, the screen,
// the random generator, the application, and the stored key-value settings. The C# side is
// script/HostApi/ControlPlatform.cs.
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/Application.h"
#include "engine/Time.h"
#include "host/HostApiControlParts.h"
#include "host/HostApiControlPrefs.h"
#include "settings/AppConfig.h"

namespace Tavrel {

namespace {

using engine::Member;
using engine::MemberFailure;
using engine::MemberThreads;

// `what` names the C# member and opens the message. NaN answers false to every ordered comparison,
// so a plain range check such as `scale < 0` would let it pass; callers therefore run this before
// they compare or hand the value on.
void CheckFinite(const char* what, float value) {
  if (!std::isfinite(value)) throw MemberFailure("System.ArgumentException", std::string(what) + ": the value is not a finite number");
}

// A float keeps 24 significant bits: from 131072 s (about 36 hours) on, neighbouring values lie
// 1/64 s apart, so differences of two readings get coarser the longer the app runs.
float TimeNow() { return static_cast<float>(engine::Time::TimeSinceStart()); }
int32_t FrameCount() { return static_cast<int32_t>(engine::Time::FrameCount()); }
float RealtimeSinceStartup() { return static_cast<float>(engine::Time::RealtimeSinceStartup()); }
// Zero passes, and so does every finite positive scale; no upper bound is set here.
void SetTimeScale(float scale) {
  CheckFinite("Time.timeScale", scale);
  if (scale < 0) throw MemberFailure("System.ArgumentOutOfRangeException", "Time.timeScale: a time scale cannot be negative");
  engine::Time::SetTimeScale(scale);
}

int32_t ScreenWidth() { return engine::Screen::Width(); }
int32_t ScreenHeight() { return engine::Screen::Height(); }
// Gives the enum's number, in the numbering SetOrientation takes; the 1 to 5 check guards the
// setter alone.
int32_t Orientation() { return static_cast<int32_t>(engine::Screen::Orientation()); }
void SetOrientation(int32_t orientation) {
  // The range is checked before the cast, because static_cast would turn 0 or 6 into an enum value
  // without complaint.
  if (orientation < 1 || orientation > 5) {
    throw MemberFailure("System.ArgumentOutOfRangeException", "Screen.orientation: " + std::to_string(orientation) + " is no screen orientation (1 to 5)");
  }
  engine::Screen::SetOrientation(static_cast<engine::ScreenOrientation>(orientation));
}

int32_t RangeInt(int32_t min, int32_t max) { return engine::Random::Range(min, max); }
// Both bounds are checked before the generator is called, so a refused call draws no number. The
// member table names the upper bound inclusive here and exclusive for RangeInt.
float RangeFloat(float min, float max) {
  CheckFinite("Random.Range", min);
  CheckFinite("Random.Range", max);
  return engine::Random::Range(min, max);
}
float RandomValue() { return engine::Random::Value(); }

int32_t Platform() { return engine::Application::Platform(); }
// An empty path here is also what makes PrefsStore::Current keep the settings in memory only.
std::string PersistentDataPath() { return engine::Application::PersistentDataPath(); }
std::string Version() { return Common::AppConfig::ShowVer; }
void Quit() { engine::Application::Quit(); }

// A bound that a set would pass fails as ArgumentOutOfRangeException; a file that cannot be
// written as IOException.
template <class F>
auto Prefs(F&& f) {
  // The store is looked up at every call, so no reference to it outlives the engine that owns it.
  // Exceptions other than std::length_error pass through unchanged.
  try {
    // Returning a void expression is legal C++, so setters and getters share this one wrapper.
    return f(PrefsStore::Current());
  } catch (const std::length_error& e) {
    throw MemberFailure("System.ArgumentOutOfRangeException", e.what());
  }
}
// The lambdas here capture by reference; Prefs runs them before it returns, while key and value
// still live.
int32_t GetInt(std::string key, int32_t fallback) { return Prefs([&](PrefsStore& p) { return p.GetInt(key, fallback); }); }
// Changes memory only. Even a number can be refused: a key of 1025 bytes is one past the bound,
// and a new key may find the store full.
void SetInt(std::string key, int32_t value) { Prefs([&](PrefsStore& p) { p.SetInt(key, value); }); }
float GetFloat(std::string key, float fallback) { return Prefs([&](PrefsStore& p) { return p.GetFloat(key, fallback); }); }
void SetFloat(std::string key, float value) { Prefs([&](PrefsStore& p) { p.SetFloat(key, value); }); }
std::string GetString(std::string key, std::string fallback) { return Prefs([&](PrefsStore& p) { return p.GetString(key, fallback); }); }
void SetString(std::string key, std::string value) { Prefs([&](PrefsStore& p) { p.SetString(key, value); }); }
bool HasKey(std::string key) { return Prefs([&](PrefsStore& p) { return p.HasKey(key); }); }
void DeleteKey(std::string key) { Prefs([&](PrefsStore& p) { p.DeleteKey(key); }); }
void DeleteAll() { Prefs([](PrefsStore& p) { p.DeleteAll(); }); }
// Goes round Prefs because it translates another type: std::length_error is a logic_error, so a
// catch of std::runtime_error would never see it, nor the reverse. Both a missing data root and a
// failed write arrive here.
void Save() {
  try {
    PrefsStore::Current().Save();
  } catch (const std::runtime_error& e) {
    throw MemberFailure("System.IO.IOException", e.what());
  }
}

}  // namespace

std::vector<engine::NativeMember> HostApiPlatformMembers() {
  // A row ties a function to its C# class and method name, then lists the parameter names. Engine
  // functions that need no cast or check stand in the table directly; the others go through the
  // wrappers above.
  return {
      Member<&TimeNow>("Engine.Time", "NativeTime", ""),
      Member<&engine::Time::DeltaTime>("Engine.Time", "NativeDeltaTime", ""),
      Member<&engine::Time::UnscaledDeltaTime>("Engine.Time", "NativeUnscaledDeltaTime", ""),
      Member<&FrameCount>("Engine.Time", "NativeFrameCount", ""),
      Member<&engine::Time::TimeScale>("Engine.Time", "NativeTimeScale", ""),
      Member<&SetTimeScale>("Engine.Time", "NativeSetTimeScale", "value"),
      Member<&RealtimeSinceStartup>("Engine.Time", "NativeRealtimeSinceStartup", ""),

      Member<&ScreenWidth>("Engine.Screen", "NativeWidth", ""),
      Member<&ScreenHeight>("Engine.Screen", "NativeHeight", ""),
      Member<&Orientation>("Engine.Screen", "NativeOrientation", ""),
      Member<&SetOrientation>("Engine.Screen", "NativeSetOrientation", "value"),

      Member<&RangeInt>("Engine.Random", "NativeRangeInt", "minInclusive, maxExclusive"),
      Member<&RangeFloat>("Engine.Random", "NativeRangeFloat", "minInclusive, maxInclusive"),
      Member<&RandomValue>("Engine.Random", "NativeValue", ""),

      // Fixed before the first frame: any thread may read them.
      Member<&Platform, MemberThreads::Any>("Engine.Application", "NativePlatform", ""),
      Member<&PersistentDataPath, MemberThreads::Any>("Engine.Application", "NativePersistentDataPath", ""),
      Member<&Version>("Engine.Application", "NativeVersion", ""),
      Member<&Quit>("Engine.Application", "NativeQuit", ""),

      Member<&GetInt>("Engine.PlayerPrefs", "NativeGetInt", "key, defaultValue"),
      Member<&SetInt>("Engine.PlayerPrefs", "NativeSetInt", "key, value"),
      Member<&GetFloat>("Engine.PlayerPrefs", "NativeGetFloat", "key, defaultValue"),
      Member<&SetFloat>("Engine.PlayerPrefs", "NativeSetFloat", "key, value"),
      Member<&GetString>("Engine.PlayerPrefs", "NativeGetString", "key, defaultValue"),
      Member<&SetString>("Engine.PlayerPrefs", "NativeSetString", "key, value"),
      Member<&HasKey>("Engine.PlayerPrefs", "NativeHasKey", "key"),
      Member<&DeleteKey>("Engine.PlayerPrefs", "NativeDeleteKey", "key"),
      Member<&DeleteAll>("Engine.PlayerPrefs", "NativeDeleteAll", ""),
      Member<&Save>("Engine.PlayerPrefs", "NativeSave", ""),
  };
}

}  // namespace Tavrel
