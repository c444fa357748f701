// Application, screen and random-number state of the running engine.
// Thread rules: main thread only, except PersistentDataPath/StreamingAssetsPath/Platform,
// which are fixed before the first frame and may then be read from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

class Application {
 public:
  static int TargetFrameRate();  // -1: the platform's default
  static void SetTargetFrameRate(int fps);
  // 0 desktop, 1 Android, 2 iOS.
  static int Platform();
  static const std::string& PersistentDataPath();
  static const std::string& StreamingAssetsPath();
  static const std::string& DeviceUniqueIdentifier();
  static bool IsFocused();
  static bool IsPaused();
  static bool IsPlaying();  // true while the engine runs frames
  // Asks the runner to end the loop; the quit hooks run before the engine stops.
  static void Quit();
  static bool QuitRequested();
};

class Screen {
 public:
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;

  static int Width();
  static int Height();
  static float Dpi();
  static void SetResolution(int width, int height);
  static void SetDpi(float dpi);
  static ScreenOrientation Orientation();
  static void SetOrientation(ScreenOrientation orientation);
  static bool AutorotateToPortrait();
  static bool AutorotateToPortraitUpsideDown();
  static bool AutorotateToLandscapeLeft();
  static bool AutorotateToLandscapeRight();
  static void SetAutorotateToPortrait(bool on);
  static void SetAutorotateToPortraitUpsideDown(bool on);
  static void SetAutorotateToLandscapeLeft(bool on);
  static void SetAutorotateToLandscapeRight(bool on);
  static int SleepTimeout();
  static void SetSleepTimeout(int value);
};

// The engine's random generator (seeded per engine; InitState reseeds it).
class Random {
 public:
  static void InitState(uint32_t seed);
  // An integer in [min, max); min when max <= min.
  static int32_t Range(int32_t min, int32_t max);
  // A float in [min, max], both ends included.
  static float Range(float min, float max);
  static float Value();  // [0, 1]
};

}  // namespace engine
