#define TAVREL_SDL_LOADER
#include "SdlApi.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace engine::sdl {

namespace {

Api Load() {
  void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
  if (!library) {
    const char* why = ::dlerror();
    throw std::runtime_error(std::string("cannot load SDL2 (libSDL2-2.0.so.0): ") + (why ? why : "unknown reason"));
  }
  Api api;
#define TAVREL_SDL_LOOKUP(name)                                                                  \
  api.name = reinterpret_cast<decltype(api.name)>(::dlsym(library, #name));                      \
  if (!api.name) throw std::runtime_error("SDL2 (libSDL2-2.0.so.0) has no " #name);
  TAVREL_SDL_FUNCTIONS(TAVREL_SDL_LOOKUP)
#undef TAVREL_SDL_LOOKUP
  // The library stays loaded for the life of the process.
  return api;
}

}  // namespace

const Api& Library() {
  static const Api api = Load();
  return api;
}

}  // namespace engine::sdl
