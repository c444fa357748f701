// Stateless helpers shared by the host and the scripted game layer: the data-path roots and
// the paths built on them, the platform code, MD5 hex digests, the local second stamp, HTTP
// date parsing, recursive folder copies, size texts, random numbers, screen and device checks
// and runtime permissions. Nothing is cached: every path is composed again on each call.
// Thread rules: members that reach the engine (paths, platform, random numbers, screen,
// frame rate, device identifier) need a running engine and, except the paths and the
// platform code, the main thread; RequestPermission is main thread only. MD5Encrypt32Small,
// GetTimeStamp, _FormattingGMT, ConvertToSizeStr and CopyFolder may be called from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "util/DateTime.h"
#include "util/UtilitySceneObjects.h"
#include "util/UtilityTween.h"
#include "util/UtilityWeb.h"

namespace Common {

class UtilityScript : public UtilityWeb, public UtilityTween, public UtilitySceneObjects {
 public:
  UtilityScript() = delete;

  // The per-app writable data folder and the read-only folder packed with the app, without a
  // trailing separator.
  static std::string GetPersistentDataPath();
  static std::string GetStreamingAssetsPath();
  // The persistent root as a URL: unchanged when it already holds "file://", else prefixed.
  static std::string GetPersistentDataFilePath();
  // The local content folder (persistent root + "/Android/" on every platform) and its URL.
  static std::string ResPath();
  static std::string ResURLPath();
  // The asset-pack folder of the development tree, relative to the streaming root.
  static std::string GetABPath();
  // 0 desktop, 1 Android, 2 iOS.
  static int32_t GetCurrentPlatform();

  // The MD5 digest of the text's bytes as 32 lower-case hex digits. Throws
  // std::runtime_error when the crypto library cannot compute MD5.
  static std::string MD5Encrypt32Small(const std::string& encryptContent);

  // Whole seconds from 1970-01-01 08:00:00 to now, both on the local clock, rounded half to
  // even (the Unix time on a device at UTC+8). Throws std::overflow_error when the value no
  // longer fits a signed 32-bit stamp (after January 2038).
  static std::string GetTimeStamp();
  // The same for a given moment on a device whose local time is `localUtcOffsetSeconds` ahead
  // of universal time.
  static std::string GetTimeStamp(std::chrono::system_clock::time_point now, int32_t localUtcOffsetSeconds);

  // An HTTP date header's text as local time in the process's time zone. A text it cannot
  // read gives MinValue() after logging the failure and "时间转换错误..."; never throws.
  static DateTime _FormattingGMT(const std::string& gmt);
  // The same on a device whose local time is always `localUtcOffsetSeconds` ahead of UTC.
  static DateTime _FormattingGMT(const std::string& gmt, int32_t localUtcOffsetSeconds);

  // Copies the folder's files (except "*.meta"), overwriting, then its sub-folders, at any
  // depth. A missing source, a failed creation or a destination inside the source is logged;
  // a failure while listing or copying a file is thrown (std::filesystem::filesystem_error).
  static void CopyFolder(const std::string& sourcePath, const std::string& destPath);

  // A byte count in its largest whole unit: "3GB", "20MB", "1KB", "512B" (negative: "-5B").
  static std::string ConvertToSizeStr(int64_t sizeNum);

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
