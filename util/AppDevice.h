// Random numbers, the device and screen checks, the target frame rate and the runtime
// permissions. Part of what the game layer knows as UtilityScript; host code includes this
// narrow helper.
// Thread rules: needs a running engine and the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Common {

class AppDevice {
 public:
  AppDevice() = delete;

  // [min, max) and [min, max] from the engine's random generator.
  static int32_t GetRandomInt(int32_t min, int32_t max);
  static float GetRandomFloat(float min, float max);
  // 0 .. count-1 in random order; empty for count <= 0.
  static std::vector<int32_t> GetRandIntList(int32_t count);

  static std::string DeviceUniqueIdentifier();
  // True when the screen diagonal is at least 7 inches (a density of 0 counts as a tablet).
  static bool CheckCurrentDeviceIsTablet();
  // Automatic rotation between landscape sides only: left when isToLeft, else right.
  static void SetScreenOrientation(bool isToLeft);
  // The engine's target frame rate to 200.
  static void FixedFrameRate();
  // Requests, through the current PermissionService, each of the app's five permissions
  // that is not granted yet, in a fixed order; does not wait for answers.
  static void RequestPermission();
};

}  // namespace Common
