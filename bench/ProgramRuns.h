// Baselines that are other programs: run one to its end with its output discarded, its time and
// peak resident memory taken from the kernel, and curl fetching a list of files in parallel.
// A program that cannot start or fails ends the benchmark with a line naming it.
// Header only, for the bench/ programs.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct ProgramRun {
  double millis = 0;
  double peakMiB = 0;
};

inline ProgramRun RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ProgramRun run;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  run.millis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
    std::exit(1);
  }
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

// `curl --parallel --parallel-max N` fetching base + name into out/name for every name.
inline ProgramRun RunCurl(const std::vector<std::string>& names, const std::string& base, const std::filesystem::path& out,
                          const std::filesystem::path& work, int parallel) {
  std::ofstream config(work / "curl.conf");
  for (const auto& name : names) config << "url = \"" << base << name << "\"\noutput = \"" << (out / name).string() << "\"\n";
  config.close();
  return RunProgram({"curl", "--parallel", "--parallel-max", std::to_string(parallel), "--create-dirs", "--fail", "--no-progress-meter", "-K",
                     (work / "curl.conf").string()});
}

}  // namespace bench
