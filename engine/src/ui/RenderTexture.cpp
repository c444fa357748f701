/*
 * Keeps a render texture's pixels as RGBA32 in the Texture base, with the requested depth and
 * colour format stored beside them, and lets callers choose a sample count or fill the pixels with
 * one colour.
 */
#include "engine/ui/RenderTexture.h"

#include <string>

#include "engine/Log.h"
#include "engine/ui/UIVertex.h"

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : Texture(width, height, TextureFormat::RGBA32), depthBits_(depthBits), colorFormat_(format) {}

void RenderTexture::SetAntiAliasing(int samples) {
  if (samples != 1 && samples != 2 && samples != 4 && samples != 8) {
    Debug::LogError("RenderTexture \"" + name + "\": anti-aliasing of " + std::to_string(samples) +
                    " samples refused (1, 2, 4 or 8); keeping " + std::to_string(antiAliasing_));
    return;
  }
  antiAliasing_ = samples;
}

void RenderTexture::Clear(Color color) {
  const Color32 c = Color32::From(color);
  std::vector<uint8_t>& px = MutablePixels();
  // Testing i + 3 rather than i makes an empty buffer skip the loop.
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    px[i] = c.r;
    px[i + 1] = c.g;
    px[i + 2] = c.b;
    px[i + 3] = c.a;
  }
  MarkChanged();
}

}  // namespace engine
