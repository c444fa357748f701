// Rendering backends: the engine system that shows each frame's interface, last in the frame
// (OnRender). Three exist: HeadlessBackend (draws nothing; the default, and what tests use),
// SdlWindowBackend (a window) and PngBackend (offscreen, PNG files). The window and PNG
// backends draw with one CanvasDrawer, so a frame looks the same in both.
// Thread rules: main thread only.
#pragma once

#include <cstdint>

#include "engine/Engine.h"

namespace engine {

class RenderBackend : public EngineSystem {
 public:
  // A short name for log lines: "none", "window", "png".
  virtual const char* Name() const = 0;
  // Frames this backend has drawn (for the PNG backend: written).
  int64_t FramesDrawn() const { return framesDrawn_; }

 protected:
  int64_t framesDrawn_ = 0;
};

class HeadlessBackend : public RenderBackend {
 public:
  const char* Name() const override { return "none"; }
};

}  // namespace engine
