// An off-screen texture a camera draws into instead of the screen: colour pixels of 8 bits each
// for alpha, red, green and blue (kept in the texture's RGBA pixel order), a depth buffer of a
// given number of bits and a number of anti-aliasing samples. Being a texture, it can be shown
// inside the interface by a raw image. A new render texture is fully transparent.
// Thread rules: main thread only.
#pragma once

#include "engine/Math.h"
#include "engine/ui/Texture.h"

namespace engine {

enum class RenderTextureFormat { ARGB32 = 0 };

class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, int depthBits, RenderTextureFormat format = RenderTextureFormat::ARGB32);

  int DepthBits() const { return depthBits_; }
  RenderTextureFormat ColorFormat() const { return colorFormat_; }
  int AntiAliasing() const { return antiAliasing_; }
  // 1, 2, 4 or 8 samples; any other count is refused with an error line and the old one kept.
  void SetAntiAliasing(int samples);

  // Fills every pixel with one colour, as a camera that clears to a solid colour does before
  // it draws.
  void Clear(Color color);

 private:
  int depthBits_;
  RenderTextureFormat colorFormat_;
  int antiAliasing_ = 1;
};

}  // namespace engine
