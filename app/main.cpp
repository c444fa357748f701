// tavrel-host: the app's program.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Runner.h"
#include "RunnerFlags.h"

namespace {

std::string ProgramDir(const char* argv0) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  return self.parent_path().string();
}

}  // namespace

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
