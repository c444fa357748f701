/*
 * Small static helpers that pass through to the engine's random generator, screen and application
 * settings, plus a loop that asks for the app's permissions. The shuffled list and the tablet
 * check compute their own results. No state is kept between calls.
 */
#include "util/AppDevice.h"

#include <cmath>
#include <memory>

#include "engine/Application.h"
#include "util/PermissionService.h"

namespace Common {

namespace {

constexpr const char* kPermissions[] = {
    "android.permission.BLUETOOTH",
    "android.permission.BLUETOOTH_ADMIN",
    "android.permission.FOREGROUND_SERVICE",
    "android.permission.ACCESS_COARSE_LOCATION",
    "android.permission.ACCESS_FINE_LOCATION",
};

}  // namespace

int32_t AppDevice::GetRandomInt(int32_t min, int32_t max) { return engine::Random::Range(min, max); }

float AppDevice::GetRandomFloat(float min, float max) { return engine::Random::Range(min, max); }

std::vector<int32_t> AppDevice::GetRandIntList(int32_t count) {
  std::vector<int32_t> list;
  if (count <= 0) return list;
  list.reserve(static_cast<size_t>(count));
  std::vector<bool> used(static_cast<size_t>(count), false);
  for (int32_t i = 0; i < count; ++i) {
    int32_t value;
    // Draws again until an unused number comes up. The loop ends, and the index stays inside used,
    // because the range excludes count itself. The last slots need the most draws: a list of 10
    // takes about 29 on average.
    do value = GetRandomInt(0, count);
    while (used[static_cast<size_t>(value)]);
    used[static_cast<size_t>(value)] = true;
    list.push_back(value);
  }
  return list;
}

std::string AppDevice::DeviceUniqueIdentifier() { return engine::Application::DeviceUniqueIdentifier(); }

bool AppDevice::CheckCurrentDeviceIsTablet() {
  const auto w = static_cast<uint32_t>(engine::Screen::Width());
  const auto h = static_cast<uint32_t>(engine::Screen::Height());
  // 32-bit sum that wraps like the platform's integer arithmetic, without signed overflow.
  const auto squares = static_cast<int32_t>(w * w + h * h);
  // 1920 x 1080 at 320 dpi gives about 2203 / 320 = 6.9 inches, not a tablet; at 240 dpi it gives
  // 9.2, a tablet.
  return std::sqrt(static_cast<float>(squares)) / engine::Screen::Dpi() >= 7.0f;
}

void AppDevice::SetScreenOrientation(bool isToLeft) {
  engine::Screen::SetOrientation(engine::ScreenOrientation::AutoRotation);
  engine::Screen::SetAutorotateToLandscapeLeft(isToLeft);
  engine::Screen::SetAutorotateToLandscapeRight(!isToLeft);
  engine::Screen::SetAutorotateToPortrait(false);
  engine::Screen::SetAutorotateToPortraitUpsideDown(false);
}

void AppDevice::FixedFrameRate() { engine::Application::SetTargetFrameRate(200); }

void AppDevice::RequestPermission() {
  // Holding the shared pointer keeps the service alive for the whole loop.
  const std::shared_ptr<PermissionService> service = PermissionService::Current();
  for (const char* name : kPermissions)
    if (!service->HasPermission(name)) service->RequestPermission(name);
}

}  // namespace Common
