#define TAVREL_SDL_LOADER
#include "SdlApi.h"

#include "engine/SharedLibrary.h"

namespace engine::sdl {

const Api& Library() {
  static const Api api = [] {
    static const SharedLibrary library("libSDL2-2.0.so.0");
    Api loaded;
#define TAVREL_SDL_LOOKUP(name) loaded.name = library.Function<decltype(loaded.name)>(#name);
    TAVREL_SDL_FUNCTIONS(TAVREL_SDL_LOOKUP)
#undef TAVREL_SDL_LOOKUP
    return loaded;
  }();
  return api;
}

}  // namespace engine::sdl
