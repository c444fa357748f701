// Image files: PNGs written and read back pixel for pixel, textures with their top row first,
// and the errors for what is not an image.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "TestSupport.h"
#include "engine/render/ImageCodec.h"
#include "engine/ui/Texture.h"

using namespace engine;
using tavrel::test::TempDir;

// Writes from memory whose rows are longer than their pixels, then reads the file back both as an
// image and as a texture.
TEST(ImageCodecTest, PngsComeBackPixelForPixelAsImagesAndTextures) {
  TempDir dir;
  // Three columns, two rows, with a padded stride and a translucent pixel.
  const int stride = 3 * 4 + 4;
  // The four spare bytes of each row hold 0xee, a value absent from the pixels, so padding taken
  // for pixels would fail the comparison.
  std::vector<uint8_t> rows(static_cast<size_t>(stride) * 2, 0xee);
  const uint8_t top[12] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128};
  // A colour with alpha 40 has to come back unchanged, not multiplied by its alpha.
  const uint8_t bottom[12] = {10, 20, 30, 40, 255, 255, 255, 255, 0, 0, 0, 0};
  std::copy_n(top, 12, rows.data());
  std::copy_n(bottom, 12, rows.data() + stride);
  const std::string path = (dir.Path() / "shot.png").string();
  ImageCodec::WritePng(path, 3, 2, rows.data(), stride);

  const RgbaImage image = ImageCodec::ReadFile(path);
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  // Twelve bytes from the first pixel are the whole row of three.
  EXPECT_EQ(std::vector<uint8_t>(image.At(0, 0), image.At(0, 0) + 12), std::vector<uint8_t>(top, top + 12));
  EXPECT_EQ(std::vector<uint8_t>(image.At(0, 1), image.At(0, 1) + 12), std::vector<uint8_t>(bottom, bottom + 12));

  const auto texture = ImageCodec::LoadTexture(path);
  EXPECT_EQ(texture->Width(), 3);
  EXPECT_EQ(texture->Format(), TextureFormat::RGBA32);
  EXPECT_EQ(texture->Pixels(), image.pixels) << "row 0 of a texture is the picture's top row";
  // The name is the file's, without folder or extension.
  EXPECT_EQ(texture->name, "shot");
}

// Covers wrong content, no content and no file; each error must carry the path so that a log tells
// which file it was.
TEST(ImageCodecTest, WhatIsNotAnImageGivesAnErrorNamingIt) {
  TempDir dir;
  const std::string garbage = dir.Write("notes.png", "these are words, not pixels").string();
  const std::string empty = dir.Write("empty.png", "").string();
  const std::string missing = (dir.Path() / "missing.png").string();
  for (const std::string& path : {garbage, empty, missing}) {
    SCOPED_TRACE(path);
    try {
      ImageCodec::ReadFile(path);
      // Reached only when ReadFile did not throw.
      ADD_FAILURE() << "read as an image";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  const uint8_t pixel[4] = {1, 2, 3, 4};
  // The folder does not exist, so the temporary file cannot be opened.
  EXPECT_THROW(ImageCodec::WritePng((dir.Path() / "no-folder" / "x.png").string(), 1, 1, pixel, 4), std::runtime_error);
}
