/*
 * Draws a UI into an SDL surface in memory, without a window, and copies the result into an RGBA
 * image. Surface, renderer and drawer are made at the first frame and kept until the size changes,
 * so the drawer's texture cache lasts from frame to frame.
 */
#include "engine/render/OffscreenRenderer.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "SdlApi.h"
#include "engine/Application.h"
#include "engine/ui/UISystem.h"

namespace engine {

OffscreenRenderer::OffscreenRenderer() = default;

OffscreenRenderer::~OffscreenRenderer() { Release(); }

// Goes from user to used: the renderer draws into the surface, so the surface goes last. The
// pointers are cleared, so a second call does nothing.
void OffscreenRenderer::Release() {
  drawer_.reset();  // its textures belong to the renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  renderer_ = nullptr;
  surface_ = nullptr;
}

// The returned image is a member that the next call overwrites; copy it to keep it.
const RgbaImage& OffscreenRenderer::Render(UISystem* ui, int width, int height) {
  if (width < 1 || height < 1)
    throw std::runtime_error("offscreen drawing: the screen size " + std::to_string(width) + "x" + std::to_string(height) +
                             " has no pixels");
  if (!surface_ || surface_->w != width || surface_->h != height) {
    Release();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) throw std::runtime_error(std::string("offscreen drawing: cannot make a surface: ") + SDL_GetError());
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
      // Taken before Release, whose SDL calls could replace the message.
      const std::string reason = SDL_GetError();
      Release();
      throw std::runtime_error("offscreen drawing: cannot make the software renderer: " + reason);
    }
    drawer_ = std::make_unique<CanvasDrawer>(renderer_);
  }
  drawer_->clearColor = clearColor;
  drawer_->DrawFrame(ui, height);
  // SDL queues drawing commands; without the flush the surface may not hold them yet.
  SDL_RenderFlush(renderer_);

  image_.width = width;
  image_.height = height;
  image_.pixels.resize(static_cast<size_t>(width) * height * 4);
  const bool locked = SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) == 0;
  const auto* rows = static_cast<const uint8_t*>(surface_->pixels);
  // Copied row by row because the surface's pitch may be larger than width * 4.
  for (int y = 0; y < height; ++y)
    std::memcpy(image_.pixels.data() + static_cast<size_t>(y) * width * 4, rows + static_cast<size_t>(y) * surface_->pitch,
                static_cast<size_t>(width) * 4);
  if (locked) SDL_UnlockSurface(surface_);
  return image_;
}

const RgbaImage& OffscreenRenderer::Render() { return Render(UISystem::Find(), Screen::Width(), Screen::Height()); }

}  // namespace engine
