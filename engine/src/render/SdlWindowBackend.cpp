/*
 * Shows the interface in an SDL window and feeds the window's events back as input. The
 * constructor takes the video subsystem, window, renderer and drawer in that order, and the
 * destructor gives them back in reverse. OnInput drains the event queue through Handle, while
 * OnRender draws, optionally captures, and presents a frame. Both paths share the Screen size and
 * clipboardSent_, the clipboard text last exchanged with the desktop.
 */
#include "engine/render/SdlWindowBackend.h"

#include <stdexcept>

#include "SdlApi.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/render/SdlInput.h"
#include "engine/ui/UISystem.h"

namespace engine {

// Each failing step throws std::runtime_error and first releases what the earlier steps took,
// because the destructor does not run for an object whose constructor throws.
SdlWindowBackend::SdlWindowBackend(WindowOptions options) : options_(std::move(options)) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("window rendering: no display to open a window on: ") + SDL_GetError());
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Screen::Width(),
                             Screen::Height(), flags);
  if (!window_) {
    // The text is copied before the clean-up, since later SDL calls may overwrite the buffer
    // SDL_GetError points to.
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("window rendering: cannot open a window: " + reason);
  }
  if (!options_.softwareRenderer) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  // Reached with no renderer either because software was asked for or because the accelerated one
  // could not be made.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    const std::string reason = SDL_GetError();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("window rendering: no renderer for the window: " + reason);
  }
  drawer_ = std::make_unique<CanvasDrawer>(renderer_);
  // SDL sends SDL_TEXTINPUT events only while text input is on.
  SDL_StartTextInput();
  Debug::Log("window rendering: " + std::to_string(Screen::Width()) + "x" + std::to_string(Screen::Height()) + " with the " +
             RendererName() + " renderer");
}

SdlWindowBackend::~SdlWindowBackend() {
  drawer_.reset();  // its textures belong to the renderer
  SDL_StopTextInput();
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string SdlWindowBackend::RendererName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "unknown";
  return info.name;
}

void SdlWindowBackend::OnInput() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
}

void SdlWindowBackend::Handle(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    Application::Quit();
    return;
  }
  if (e.type == SDL_WINDOWEVENT) {
    // The event queue is shared by the whole process, so events of other windows are skipped.
    if (e.window.windowID != SDL_GetWindowID(window_)) return;
    switch (e.window.event) {
      case SDL_WINDOWEVENT_CLOSE: Application::Quit(); break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: Engine::Current().SetFocused(true); break;
      case SDL_WINDOWEVENT_FOCUS_LOST: Engine::Current().SetFocused(false); break;
      case SDL_WINDOWEVENT_SIZE_CHANGED: {
        int w = 0, h = 0;
        // The size comes from the renderer, in pixels, as the event's own numbers are window
        // units. Empty and unchanged sizes are ignored.
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0 && (w != Screen::Width() || h != Screen::Height()))
          Screen::SetResolution(w, h);
        break;
      }
      default: break;
    }
    return;
  }
  InputSource& input = UISystem::Get().Input();
  // A paste reads the system clipboard first, so the field pastes what the desktop copied.
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
    if (char* text = SDL_GetClipboardText()) {
      input.SetClipboard(text);
      // Marking the text as already sent keeps OnRender from writing it straight back to the
      // system clipboard.
      clipboardSent_ = text;
      SDL_free(text);
    }
  }
  SdlInput::Feed(e, input, Screen::Width(), Screen::Height());
}

// Has to run after drawing and before SDL_RenderPresent, which leaves the back buffer's content
// undefined. Without a usable size the previous capture stays; a failed read empties it.
void SdlWindowBackend::Capture() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w < 1 || h < 1) return;
  lastFrame_.width = w;
  lastFrame_.height = h;
  // Four bytes a pixel: 160x90 takes 57,600. The cast comes first so the product is not computed
  // in int.
  lastFrame_.pixels.resize(static_cast<size_t>(w) * h * 4);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, lastFrame_.pixels.data(), w * 4) != 0) {
    Debug::LogError(std::string("window rendering: cannot read the frame back: ") + SDL_GetError());
    lastFrame_ = {};
  }
}

void SdlWindowBackend::OnRender() {
  UISystem* ui = UISystem::Find();
  drawer_->DrawFrame(ui, Screen::Height());
  if (capture_) Capture();
  SDL_RenderPresent(renderer_);
  ++framesDrawn_;
  // What the interface copied goes to the system clipboard.
  if (ui && ui->Input().Clipboard() != clipboardSent_) {
    // Once remembered, the text compares equal on the next frame, so each change is sent once.
    clipboardSent_ = ui->Input().Clipboard();
    SDL_SetClipboardText(clipboardSent_.c_str());
  }
}

}  // namespace engine
