#define TAVREL_MPV_LOADER
#include "MpvApi.h"

#include "engine/SharedLibrary.h"

namespace engine::mpv {

const Api& Library() {
  static const Api api = [] {
    static const SharedLibrary library("libmpv.so.2");
    Api loaded;
#define TAVREL_MPV_LOOKUP(name) loaded.name = library.Function<decltype(loaded.name)>(#name);
    TAVREL_MPV_FUNCTIONS(TAVREL_MPV_LOOKUP)
#undef TAVREL_MPV_LOOKUP
    return loaded;
  }();
  return api;
}

}  // namespace engine::mpv
