/*
 * Keeps a texture's zero-filled pixel buffer, with both sides at least 1, and describes sprites as
 * pixel rectangles on it, turned into texture coordinates from the texture's current size.
 */
#include "engine/ui/Texture.h"

#include <algorithm>

namespace engine {

Texture::Texture(int width, int height, TextureFormat format)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format),
      pixels_(static_cast<size_t>(width_) * height_ * BytesPerPixel(), 0) {}

// Rows lie one after another, so the old pixels stay in place and new rows are zero. Coordinates
// computed earlier go stale: row 64 is at 0.25 of a height of 256 but at 0.125 of 512.
void Texture::ResizeHeight(int height) {
  height_ = std::max(1, height);
  pixels_.resize(static_cast<size_t>(width_) * height_ * BytesPerPixel(), 0);
  MarkChanged();
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vector4 border) {
  auto s = std::make_shared<Sprite>();
  // Must come before the move below, which empties the parameter.
  if (texture) s->rect = {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
  s->texture = std::move(texture);
  s->border = border;
  return s;
}

Vector4 Sprite::OuterUV() const {
  if (!texture) return {0, 0, 1, 1};
  const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
  return {rect.x / w, rect.y / h, rect.XMax() / w, rect.YMax() / h};
}

Vector4 Sprite::InnerUV() const {
  if (!texture) return {0, 0, 1, 1};
  const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
  // The border's x and y move the lower edges in, z and w the upper ones: a border of 10 on a full
  // 100 by 100 sprite gives 0.1 to 0.9.
  return {(rect.x + border.x) / w, (rect.y + border.y) / h, (rect.XMax() - border.z) / w, (rect.YMax() - border.w) / h};
}

}  // namespace engine
