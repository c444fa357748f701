/*
 * Turns image files into RGBA pixels or textures and writes pixels out as PNG files. Reading goes
 * from path to bytes to decoder, and a texture is made from the decoded image; writing encodes in
 * memory first and then replaces the target file. File errors are thrown as std::runtime_error
 * carrying the path.
 */
#include "engine/render/ImageCodec.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "engine/assets/ImageDecode.h"
#include "engine/ui/Texture.h"

namespace engine {

namespace fs = std::filesystem;

// One codec serves the whole engine: the asset facility's.
RgbaImage ImageCodec::Decode(const void* data, size_t size, const std::string& what) {
  return DecodeImage(static_cast<const uint8_t*>(data), size, what);
}

RgbaImage ImageCodec::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read image \"" + path + "\": " + std::strerror(errno));
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read image \"" + path + "\": read error");
  // The quoted path goes along as the name the decoder can use in its errors.
  return Decode(bytes.data(), bytes.size(), "\"" + path + "\"");
}

std::shared_ptr<Texture> ImageCodec::ToTexture(const RgbaImage& image, std::string name) { return MakeTexture(image, std::move(name)); }

std::shared_ptr<Texture> ImageCodec::LoadTexture(const std::string& path) {
  return MakeTexture(ReadFile(path), fs::path(path).stem().string());  // the pixels move into the texture
}

std::string ImageCodec::EncodePng(int width, int height, const uint8_t* rgba, int stride) {
  // Qualified to reach the free function; the bare name would find this member and call itself.
  return engine::EncodePng(width, height, rgba, stride);
}

// Writes beside the target and renames at the end, so a failed write leaves an earlier file at
// that path as it was. The stride is the number of bytes from one row's start to the next.
void ImageCodec::WritePng(const std::string& path, int width, int height, const uint8_t* rgba, int stride) {
  const std::string png = EncodePng(width, height, rgba, stride);
  const std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write PNG \"" + path + "\": " + std::strerror(errno));
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // Closed before the check because buffered bytes may reach the disk only now, and a full disk
    // would show up here.
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temp, ignored);
      throw std::runtime_error("cannot write PNG \"" + path + "\": write error");
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw std::runtime_error("cannot write PNG \"" + path + "\": " + ec.message());
  }
}

void ImageCodec::WritePng(const std::string& path, const RgbaImage& image) {
  // The image's rows are packed without padding: 40 pixels wide means a stride of 160 bytes.
  WritePng(path, image.width, image.height, image.pixels.data(), image.width * 4);
}

}  // namespace engine
