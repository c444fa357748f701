// A shared library opened when it is first needed rather than linked: for facilities whose
// libraries are large and unused by most runs (a window, video, the JVM), so that a program
// does not map them, and everything they pull in, at every start.
//
//   static const engine::SharedLibrary sdl("libSDL2-2.0.so.0");
//   auto init = sdl.Function<decltype(&SDL_InitSubSystem)>("SDL_InitSubSystem");
//
// A library once opened stays open for the life of the process.
//
// A facility that calls many functions of such a library lists them once in an X-macro and
// gets a table of entry points from it, loaded at the first call of its accessor:
//
//   #define SDL_FUNCTIONS(X) X(SDL_InitSubSystem) X(SDL_GetError)
//   struct Api { SDL_FUNCTIONS(TAVREL_ENTRY_POINT) };                 // in the header
//   const Api& Library() { TAVREL_LOAD_ENTRY_POINTS(Api, SDL_FUNCTIONS, "libSDL2-2.0.so.0"); }
//
// Thread rules: opening and looking up may happen on any thread.
#pragma once

#include <string>

namespace engine {

class SharedLibrary {
 public:
  // Opens `file` (a soname or a path); throws std::runtime_error naming it and why not.
  explicit SharedLibrary(std::string file);

  // The entry point `name`; throws std::runtime_error naming the library and the function.
  template <class Pointer>
  Pointer Function(const char* name) const {
    return reinterpret_cast<Pointer>(Lookup(name));
  }

  const std::string& File() const { return file_; }

 private:
  void* Lookup(const char* name) const;

  std::string file_;
  void* handle_ = nullptr;
};

}  // namespace engine

// One member of a table of entry points: a pointer of the function's own type.
#define TAVREL_ENTRY_POINT(name) decltype(&::name) name = nullptr;
// The body of a table's accessor: opens `file` and fills the table once (a failure throws
// std::runtime_error, and the next call tries again).
#define TAVREL_LOAD_ENTRY_POINTS(Api, FUNCTIONS, file)                                      \
  static const Api entryPoints = [] {                                                     \
    static const ::engine::SharedLibrary library(file);                                   \
    Api loaded;                                                                           \
    FUNCTIONS(TAVREL_LOOKUP_ENTRY_POINT)                                                  \
    return loaded;                                                                        \
  }();                                                                                    \
  return entryPoints
#define TAVREL_LOOKUP_ENTRY_POINT(name) loaded.name = library.Function<decltype(loaded.name)>(#name);
