// Drawing without a display: SDL's software renderer on a memory surface the size of the
// screen, through the shared CanvasDrawer. The surface (with the drawer and its textures) is
// made anew when the screen size changes.
// Thread rules: main thread only.
#pragma once

#include <memory>

#include "engine/Math.h"
#include "engine/render/CanvasDrawer.h"
#include "engine/render/ImageCodec.h"

struct SDL_Surface;

namespace engine {

class UISystem;

class OffscreenRenderer {
 public:
  OffscreenRenderer();
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  Color clearColor{0, 0, 0, 1};

  // Draws the interface as it stands over a screen of this size and returns the picture.
  // Throws std::runtime_error with SDL's reason when the surface cannot be made.
  const RgbaImage& Render(UISystem* ui, int width, int height);
  // Draws the running engine's interface (if any) at the current screen size.
  const RgbaImage& Render();
  const RgbaImage& Image() const { return image_; }
  // The drawer of the current surface; null before the first frame.
  CanvasDrawer* Drawer() const { return drawer_.get(); }

 private:
  void Release();
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<CanvasDrawer> drawer_;
  RgbaImage image_;
};

}  // namespace engine
