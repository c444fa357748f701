// A shared library opened when it is first needed rather than linked: for facilities whose
// libraries are large and unused by most runs (a window, video, the JVM), so that a program
// does not map them, and everything they pull in, at every start.
//
//   static const engine::SharedLibrary sdl("libSDL2-2.0.so.0");
//   auto init = sdl.Function<decltype(&SDL_InitSubSystem)>("SDL_InitSubSystem");
//
// A library once opened stays open for the life of the process.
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
