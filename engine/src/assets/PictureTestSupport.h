// Picture files for the tests: PNG through the engine's encoder, JPEG through libjpeg-turbo's
// (baseline or progressive), and the byte surgery that makes files no encoder would.
#pragma once

#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets/ImageDecode.h"

namespace tavrel::test {

inline std::vector<uint8_t> EncodePngPicture(int width, int height, const std::vector<uint8_t>& rgba) {
  const std::string png = engine::EncodePng(width, height, rgba.data(), width * 4);
  return std::vector<uint8_t>(png.begin(), png.end());
}

inline std::vector<uint8_t> EncodeJpegPicture(int width, int height, const std::vector<uint8_t>& rgba, bool progressive = false) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);  // an encoder failure here ends the test binary
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 4;
  info.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(rgba.data()) + static_cast<size_t>(info.next_scanline) * width * 4;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

inline std::vector<uint8_t> Solid(int width, int height, uint8_t value) {
  return std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, value);
}

}  // namespace tavrel::test
