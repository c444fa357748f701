// SDL2 as the render backends reach it: loaded the first time a backend needs it, not when
// the program starts. A headless run (the default, and every stepped run) then never maps SDL
// and the forty-odd libraries it brings (sound, X11, Wayland, codecs), which cost a few
// milliseconds of every start.
//
// Include this instead of <SDL.h> in the backends' sources: each SDL function they call is a
// macro for the loaded entry point, so their code reads as plain SDL. A function not listed
// here fails to link, which is the cue to add it to the list.
//
// Thread rules: the first call of Library() loads SDL (once, thread-safe); the entry points
// keep SDL's own rules.
#pragma once

#include <SDL.h>

#include "engine/SharedLibrary.h"

namespace engine::sdl {

#define TAVREL_SDL_FUNCTIONS(X) \
  X(SDL_CreateRGBSurfaceWithFormat) \
  X(SDL_CreateRenderer) \
  X(SDL_CreateSoftwareRenderer) \
  X(SDL_CreateTexture) \
  X(SDL_CreateWindow) \
  X(SDL_DestroyRenderer) \
  X(SDL_DestroyTexture) \
  X(SDL_DestroyWindow) \
  X(SDL_FreeSurface) \
  X(SDL_GetClipboardText) \
  X(SDL_GetError) \
  X(SDL_GetRendererInfo) \
  X(SDL_GetRendererOutputSize) \
  X(SDL_GetWindowID) \
  X(SDL_HasClipboardText) \
  X(SDL_InitSubSystem) \
  X(SDL_LockSurface) \
  X(SDL_PollEvent) \
  X(SDL_PushEvent) \
  X(SDL_QuitSubSystem) \
  X(SDL_RenderClear) \
  X(SDL_RenderFlush) \
  X(SDL_RenderGeometry) \
  X(SDL_RenderPresent) \
  X(SDL_RenderReadPixels) \
  X(SDL_RenderSetClipRect) \
  X(SDL_SetClipboardText) \
  X(SDL_SetRenderDrawBlendMode) \
  X(SDL_SetRenderDrawColor) \
  X(SDL_SetTextureBlendMode) \
  X(SDL_SetTextureScaleMode) \
  X(SDL_StartTextInput) \
  X(SDL_StopTextInput) \
  X(SDL_UnlockSurface) \
  X(SDL_UpdateTexture) \
  X(SDL_free)

struct Api {
  TAVREL_SDL_FUNCTIONS(TAVREL_ENTRY_POINT)
};

// The loaded entry points. Throws std::runtime_error naming the library or the function when
// SDL2 cannot be loaded (and tries again at the next call).
const Api& Library();

}  // namespace engine::sdl

#ifndef TAVREL_SDL_LOADER
#define SDL_CreateRGBSurfaceWithFormat (::engine::sdl::Library().SDL_CreateRGBSurfaceWithFormat)
#define SDL_CreateRenderer (::engine::sdl::Library().SDL_CreateRenderer)
#define SDL_CreateSoftwareRenderer (::engine::sdl::Library().SDL_CreateSoftwareRenderer)
#define SDL_CreateTexture (::engine::sdl::Library().SDL_CreateTexture)
#define SDL_CreateWindow (::engine::sdl::Library().SDL_CreateWindow)
#define SDL_DestroyRenderer (::engine::sdl::Library().SDL_DestroyRenderer)
#define SDL_DestroyTexture (::engine::sdl::Library().SDL_DestroyTexture)
#define SDL_DestroyWindow (::engine::sdl::Library().SDL_DestroyWindow)
#define SDL_FreeSurface (::engine::sdl::Library().SDL_FreeSurface)
#define SDL_GetClipboardText (::engine::sdl::Library().SDL_GetClipboardText)
#define SDL_GetError (::engine::sdl::Library().SDL_GetError)
#define SDL_GetRendererInfo (::engine::sdl::Library().SDL_GetRendererInfo)
#define SDL_GetRendererOutputSize (::engine::sdl::Library().SDL_GetRendererOutputSize)
#define SDL_GetWindowID (::engine::sdl::Library().SDL_GetWindowID)
#define SDL_HasClipboardText (::engine::sdl::Library().SDL_HasClipboardText)
#define SDL_InitSubSystem (::engine::sdl::Library().SDL_InitSubSystem)
#define SDL_LockSurface (::engine::sdl::Library().SDL_LockSurface)
#define SDL_PollEvent (::engine::sdl::Library().SDL_PollEvent)
#define SDL_PushEvent (::engine::sdl::Library().SDL_PushEvent)
#define SDL_QuitSubSystem (::engine::sdl::Library().SDL_QuitSubSystem)
#define SDL_RenderClear (::engine::sdl::Library().SDL_RenderClear)
#define SDL_RenderFlush (::engine::sdl::Library().SDL_RenderFlush)
#define SDL_RenderGeometry (::engine::sdl::Library().SDL_RenderGeometry)
#define SDL_RenderPresent (::engine::sdl::Library().SDL_RenderPresent)
#define SDL_RenderReadPixels (::engine::sdl::Library().SDL_RenderReadPixels)
#define SDL_RenderSetClipRect (::engine::sdl::Library().SDL_RenderSetClipRect)
#define SDL_SetClipboardText (::engine::sdl::Library().SDL_SetClipboardText)
#define SDL_SetRenderDrawBlendMode (::engine::sdl::Library().SDL_SetRenderDrawBlendMode)
#define SDL_SetRenderDrawColor (::engine::sdl::Library().SDL_SetRenderDrawColor)
#define SDL_SetTextureBlendMode (::engine::sdl::Library().SDL_SetTextureBlendMode)
#define SDL_SetTextureScaleMode (::engine::sdl::Library().SDL_SetTextureScaleMode)
#define SDL_StartTextInput (::engine::sdl::Library().SDL_StartTextInput)
#define SDL_StopTextInput (::engine::sdl::Library().SDL_StopTextInput)
#define SDL_UnlockSurface (::engine::sdl::Library().SDL_UnlockSurface)
#define SDL_UpdateTexture (::engine::sdl::Library().SDL_UpdateTexture)
#define SDL_free (::engine::sdl::Library().SDL_free)
#endif
