// The window backend: an SDL window the size of the screen, drawn each frame by the shared
// CanvasDrawer and shown. In the input stage it takes SDL's events: mouse, touches, keys and
// typed text go to the toolkit's input source; closing the window (or SDL's quit event, which
// SIGINT and SIGTERM raise too) ends the run through Application::Quit(); focus changes reach
// the engine's focus event; a resized window becomes the new screen size. The system
// clipboard is read when a paste key is pressed and written when the interface copied.
// Works on a desktop and on a virtual display (Xvfb).
// Thread rules: main thread only; one window backend at a time.
#pragma once

#include <memory>
#include <string>

#include "engine/render/CanvasDrawer.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderBackend.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowOptions {
  std::string title = "tavrel";
  bool resizable = true;
  // SDL's software renderer instead of the first accelerated one.
  bool softwareRenderer = false;
};

class SdlWindowBackend : public RenderBackend {
 public:
  // Opens the window at the running engine's screen size. Throws std::runtime_error with
  // SDL's reason when there is no display or no renderer.
  explicit SdlWindowBackend(WindowOptions options = {});
  ~SdlWindowBackend() override;

  const char* Name() const override { return "window"; }
  Color ClearColor() const { return drawer_->clearColor; }
  void SetClearColor(Color c) { drawer_->clearColor = c; }
  // When on, every drawn frame is read back (before it is shown) into LastFrame().
  void SetCaptureFrames(bool on) { capture_ = on; }
  const RgbaImage& LastFrame() const { return lastFrame_; }
  // The SDL renderer's name ("opengl", "software", ...).
  std::string RendererName() const;
  SDL_Window* Window() const { return window_; }
  const CanvasDrawer& Drawer() const { return *drawer_; }

  void OnInput() override;
  void OnRender() override;

 private:
  void Handle(const SDL_Event& event);
  void Capture();

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<CanvasDrawer> drawer_;
  bool capture_ = false;
  RgbaImage lastFrame_;
  std::string clipboardSent_;
};

}  // namespace engine
