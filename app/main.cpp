// tavrel-host: the app's program.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Runner.h"
#include "RunnerFlags.h"
#include "engine/plugin/JniBackend.h"

namespace {

std::string ProgramDir(const char* argv0) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  return self.parent_path().string();
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds only: the leak check leaves out the managed runtime's own memory, which it
// keeps for the life of the process (the runtime is never shut down; it cannot start twice).
// Its debugging service keeps a few texts it formats with vasprintf at start; the fast
// unwinder stops inside the C library there, so those are named by that function. The same
// for the plugin's JVM.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libmonosgen-2.0.so\nleak:__vasprintf_internal\n" TAVREL_JVM_LSAN_SUPPRESSIONS;
}
extern "C" const char* __lsan_default_options() { return TAVREL_JVM_LSAN_OPTIONS; }
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Tavrel::RunnerFlags flags;
  try {
    flags = Tavrel::ParseRunnerFlags(args);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "tavrel-host: %s\n%s", e.what(), Tavrel::RunnerUsage());
    return 2;
  }
  if (flags.help) {
    std::fputs(Tavrel::RunnerUsage(), stdout);
    return 0;
  }
  return Tavrel::RunHost(flags, ProgramDir(argv[0]));
}
