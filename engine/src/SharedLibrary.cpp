/*
 * Loads a shared library in the constructor and looks up its symbols by name, throwing
 * std::runtime_error when either fails.
 */
#include "engine/SharedLibrary.h"

#include <dlfcn.h>

#include <stdexcept>

namespace engine {

SharedLibrary::SharedLibrary(std::string file) : file_(std::move(file)) {
  // RTLD_NOW binds undefined symbols here, so a missing one fails the load.
  handle_ = ::dlopen(file_.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle_) {
    const char* why = ::dlerror();
    throw std::runtime_error("cannot load " + file_ + ": " + (why ? why : "unknown reason"));
  }
}

void* SharedLibrary::Lookup(const char* name) const {
  ::dlerror();
  void* symbol = ::dlsym(handle_, name);
  if (!symbol) throw std::runtime_error(file_ + " has no " + name);
  return symbol;
}

}  // namespace engine
