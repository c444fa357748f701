// The plugin's storage helper ("com.HolmPackage.HolmTools"), and the form the game layer calls.
// Thread rules: main thread (it calls the plugin).
#pragma once

#include <cstdint>

namespace Common {

class AndroidPlatformTools {
 public:
  static constexpr const char* kToolsClass = "com.HolmPackage.HolmTools";
  // The free storage space as the plugin measures it; -1, with the failure logged as an error,
  // when the plugin cannot tell.
  static int64_t GetFreeStorageSpace();
};

class PlatformTools {
 public:
  static int64_t GetAvailableMemory() { return AndroidPlatformTools::GetFreeStorageSpace(); }
};

}  // namespace Common
