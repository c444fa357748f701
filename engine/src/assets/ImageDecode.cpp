#include "engine/assets/ImageDecode.h"

#include <climits>
#include <stdexcept>

#include "engine/ui/Texture.h"

// The one compiled copy of stb_image in this facility; static, so it never clashes with another
// copy linked into the same program.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace engine {

RgbaImage DecodeImage(const uint8_t* data, size_t size, const std::string& what) {
  if (!data || size == 0) throw std::runtime_error("not a picture: " + what + " is empty");
  if (size > static_cast<size_t>(INT_MAX)) throw std::runtime_error("not a picture: " + what + " is too large to decode");
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    throw std::runtime_error("not a picture: " + what + " (" + (reason ? reason : "unknown format") + ")");
  }
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(pixels);
  return image;
}

std::shared_ptr<Texture> MakeTexture(RgbaImage image, std::string name) {
  auto texture = std::make_shared<Texture>(image.width, image.height, TextureFormat::RGBA32);
  texture->MutablePixels() = std::move(image.pixels);
  texture->name = std::move(name);
  texture->MarkChanged();
  return texture;
}

}  // namespace engine
