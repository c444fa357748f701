// The app's data-path roots and the paths built on them, and the platform code. Nothing is
// cached: every path is composed again on each call. Part of what the game layer knows as
// UtilityScript; host code includes this narrow helper.
// Thread rules: needs a running engine; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace Common {

class AppPaths {
 public:
  AppPaths() = delete;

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
};

}  // namespace Common
