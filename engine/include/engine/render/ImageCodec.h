// Image files of the interface: PNG and JPEG (within the picture limits, see ImageDecode.h),
// decoded into RGBA pixels or textures, and RGBA pixels written as PNG (screenshots, image tests).
// Pixels are 8-bit RGBA, the top row first, as Texture keeps them.
// Thread rules: the functions keep no state; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ImageDecode.h"

namespace engine {

class Texture;

class ImageCodec {
 public:
  // Decodes image bytes. Throws std::runtime_error naming `what` (a file name, an asset) and
  // the decoder's reason when the bytes are not an image it reads.
  static RgbaImage Decode(const void* data, size_t size, const std::string& what);
  // Reads and decodes a file; throws std::runtime_error naming the path when it cannot.
  static RgbaImage ReadFile(const std::string& path);
  // A texture holding the image's pixels.
  static std::shared_ptr<Texture> ToTexture(const RgbaImage& image, std::string name = {});
  static std::shared_ptr<Texture> LoadTexture(const std::string& path);

  // Encodes rows of RGBA pixels, `stride` bytes apart, as PNG.
  static std::string EncodePng(int width, int height, const uint8_t* rgba, int stride);
  // Writes the PNG to `path` through a temporary file beside it, so a reader never sees half
  // a file. Throws std::runtime_error naming the path when it cannot.
  static void WritePng(const std::string& path, int width, int height, const uint8_t* rgba, int stride);
  static void WritePng(const std::string& path, const RgbaImage& image);
};

}  // namespace engine
