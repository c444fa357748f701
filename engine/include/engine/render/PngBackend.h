// The offscreen backend: every N-th frame (N = 1 unless set) it draws the interface with the
// software renderer and writes it as DIR/frame_NNNNNN.png, NNNNNN being the engine's frame
// number (from 1). For screenshots and image tests; needs no display.
// A file that cannot be written is reported with its path and the run goes on.
// Thread rules: main thread only.
#pragma once

#include <string>

#include "engine/render/OffscreenRenderer.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class PngBackend : public RenderBackend {
 public:
  // Creates `directory` when it is missing; throws std::runtime_error naming it when it
  // cannot be made or is not a folder. `everyFrames` below 1 is refused the same way.
  explicit PngBackend(std::string directory, int everyFrames = 1);

  const char* Name() const override { return "png"; }
  const std::string& Directory() const { return directory_; }
  int EveryFrames() const { return everyFrames_; }
  // Throws std::invalid_argument below 1.
  void SetEveryFrames(int frames);
  Color ClearColor() const { return offscreen_.clearColor; }
  void SetClearColor(Color c) { offscreen_.clearColor = c; }

  // The file name of frame `frame` in the directory.
  std::string FramePath(int64_t frame) const;
  // The last file written; empty before the first.
  const std::string& LastWritten() const { return lastWritten_; }
  const OffscreenRenderer& Offscreen() const { return offscreen_; }

  void OnRender() override;

 private:
  std::string directory_;
  int everyFrames_ = 1;
  OffscreenRenderer offscreen_;
  std::string lastWritten_;
  bool failing_ = false;
};

}  // namespace engine
