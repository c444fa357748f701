// Pictures from their file bytes (PNG, JPEG and the other formats stb_image reads) as RGBA
// pixels, the top row first, the way the UI toolkit's textures hold them.
// Thread rules: DecodeImage keeps no state and may run on any thread; MakeTexture makes a
// texture, which then belongs to the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture;

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes

  const uint8_t* At(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Throws std::runtime_error naming `what` (a URL, a pack entry) and the decoder's reason when
// the bytes are not a picture it reads.
RgbaImage DecodeImage(const uint8_t* data, size_t size, const std::string& what);

// A readable RGBA texture holding the pixels.
std::shared_ptr<Texture> MakeTexture(RgbaImage image, std::string name);

}  // namespace engine
