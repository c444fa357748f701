// Asset pack files from outside: the zip archive, its manifest and every entry it names. A
// pack loads whole within the limits or fails with an error; nothing else.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>

#include "engine/assets/AssetPack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool limited = [] {
    engine::PictureLimits::SetCurrent({.maxWidth = 1024, .maxHeight = 1024, .maxPackBytes = 4 << 20});
    return true;
  }();
  (void)limited;
  try {
    auto pack = engine::AssetPack::LoadFromMemory(std::span<const uint8_t>(data, size), "fuzz.pack");
    for (const std::string& name : pack->GetAllAssetNames()) {
      if (!pack->Contains(name)) std::abort();
      if (auto text = pack->LoadText(name)) (void)text->Text();
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
