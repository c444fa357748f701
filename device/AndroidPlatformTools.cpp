/*
 * Asks the Android plugin for the free storage space, turning an exception from the plugin calls
 * into a logged error and -1.
 */
#include "device/AndroidPlatformTools.h"

#include "engine/Log.h"
#include "engine/plugin/PluginChannel.h"

namespace Common {

int64_t AndroidPlatformTools::GetFreeStorageSpace() {
  try {
    auto tools = engine::plugin::Plugin::FindClass(kToolsClass);
    tools->NewInstance();
    return tools->CallStaticLong("GetFreeStorageSpace", {});
  } catch (...) {
    engine::Debug::LogError("GetFreeStorageSpace: " + engine::Debug::FailureText(std::current_exception()));
    return -1;
  }
}

}  // namespace Common
