/*
 * Loads SDL2 and hands out its entry points; the macro, defined before the include, keeps the
 * header from redefining SDL's names here.
 */
#define TAVREL_SDL_LOADER
#include "SdlApi.h"

namespace engine::sdl {

const Api& Library() { TAVREL_LOAD_ENTRY_POINTS(Api, TAVREL_SDL_FUNCTIONS, "libSDL2-2.0.so.0"); }

}  // namespace engine::sdl
