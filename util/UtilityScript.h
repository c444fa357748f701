// The stateless helpers as the scripted game layer knows them, one facade over the narrow
// helpers (AppPaths: data paths and platform; AppDevice: random numbers, screen and device
// checks, frame rate, permissions; UtilityWeb, UtilityTween, UtilitySceneObjects), plus its
// own MD5 hex digests, the local second stamp, HTTP date parsing, recursive folder copies and
// size texts. Host code includes the narrow helper it uses rather than this facade.
// Thread rules: those of each helper; MD5Encrypt32Small, GetTimeStamp, _FormattingGMT,
// ConvertToSizeStr and CopyFolder may be called from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "util/AppDevice.h"
#include "util/AppPaths.h"
#include "util/DateTime.h"
#include "util/UtilitySceneObjects.h"
#include "util/UtilityTween.h"
#include "util/UtilityWeb.h"

namespace Common {

class UtilityScript : public AppPaths, public AppDevice, public UtilityWeb, public UtilityTween, public UtilitySceneObjects {
 public:
  UtilityScript() = delete;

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

  // Leaves the app for the band vendor's health app, through the device bridge (QuitTo). With
  // no bridge in the scene the app still ends, after a warning.
  static void AppQuit();
};

}  // namespace Common
