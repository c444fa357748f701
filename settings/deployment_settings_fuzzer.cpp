// The deployment settings file as it ships (or as someone edits it): any text gives settings
// or one SettingsError line naming the file, never a crash or another exception.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/DeploymentSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const Common::DeploymentSettings s = Common::DeploymentSettings::Parse(text, "fuzz.toml");
    if (s.debuggerPort < 1 || s.debuggerPort > 65535 || s.pictureMaxWidth < 1 || s.packLimitMib < 1) std::abort();
  } catch (const Common::SettingsError& e) {
    const std::string what = e.what();
    if (what.rfind("fuzz.toml", 0) != 0) std::abort();
  }
  return 0;
}
