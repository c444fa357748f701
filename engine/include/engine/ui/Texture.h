// Pixel images the interface draws with: textures (RGBA or alpha-only pixels, the top row
// first) and sprites (a part of a texture, with a pivot and slicing borders).
// Texture coordinates run from (0, 0) at the lower-left corner to (1, 1) at the upper right.
// A texture counts its changes, so a drawing backend uploads it again only when it changed.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TextureFormat { RGBA32, Alpha8 };

class Texture {
 public:
  // A texture of this size with every pixel zero; sizes below 1 become 1.
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32);

  int Width() const { return width_; }
  int Height() const { return height_; }
  TextureFormat Format() const { return format_; }
  int BytesPerPixel() const { return format_ == TextureFormat::RGBA32 ? 4 : 1; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  // Write access; call MarkChanged after writing.
  std::vector<uint8_t>& MutablePixels() { return pixels_; }
  // Row `y` from the top.
  uint8_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_ * BytesPerPixel(); }

  // Grows or shrinks the height, keeping the rows from the top that still fit.
  void ResizeHeight(int height);
  void MarkChanged() { ++version_; }
  uint64_t Version() const { return version_; }

  std::string name;

 private:
  int width_;
  int height_;
  TextureFormat format_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

struct Sprite {
  std::shared_ptr<Texture> texture;
  Rect rect;                        // in texture pixels, from the lower-left corner
  Vector2 pivot{0.5f, 0.5f};        // fraction of the rect
  float pixelsPerUnit = 100.0f;
  Vector4 border;                   // slicing borders in pixels: left, bottom, right, top

  // A sprite over the whole texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Vector4 border = {});
  // Texture coordinates of the rect (x min, y min, x max, y max).
  Vector4 OuterUV() const;
  // Texture coordinates of the rect inside the borders.
  Vector4 InnerUV() const;
};

}  // namespace engine
