// Picture bytes from outside (pack entries, web answers) through the decoder: it must refuse
// or give exactly width * height * 4 bytes within the limits, never more memory or a crash.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "engine/assets/ImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Smaller limits than the defaults keep each run fast; the checks are the same.
  static constexpr engine::PictureLimits kLimits{.maxWidth = 2048, .maxHeight = 2048, .maxPackBytes = 8 << 20};
  static constexpr uint64_t kBudget = 4 << 20;
  try {
    const engine::RgbaImage image = engine::DecodeImage(data, size, "fuzz", kLimits, kBudget);
    const uint64_t expected = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height) * 4;
    if (image.width < 1 || image.height < 1 || image.width > kLimits.maxWidth || image.height > kLimits.maxHeight ||
        expected > kBudget || image.pixels.size() != expected)
      std::abort();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
