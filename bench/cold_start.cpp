// Cold start: from process start to the game layer's "Start", for tavrel-host on local content
// (platform 0, the sample layer in the package folder the build publishes, warm page cache),
// against the floor of this design: a process (this program, run with --floor) that only
// starts the script runtime, loads the same two files (the layer's assembly and symbols, and
// the host API assembly they are built against) from memory into a domain and calls "Start".
// Each is timed from posix_spawn to the line the sample layer logs in its "Start"; the two take
// turns, and the ratio is the median of the pairs' ratios.
//
// The host runs its default flavour (symbols loaded) in a stepped run, with a data root that
// earlier runs have used, as a user's second start finds it, and without the desktop's platform plugin: the embedded JVM stands in
// for the device's own runtime, which is up before the app starts (a run with it is printed for
// information). The shipping flavours refuse the development content key that the build signs
// the sample layer with, so they are not timed here.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "SampleLayer.h"
#include "TestSupport.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptRuntime.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const int kPairs = bench::Sized(21, 1);
// What the sample layer logs first in its "Start".
constexpr char kStartLine[] = "HotFixDomain: start";

// The floor: the runtime, one domain, the files from memory, "Start".
int Floor() {
  engine::ScriptRuntime::Start({});
  engine::ScriptDomain domain("HotFixDomain");
  bench::LoadSampleLayer(domain, "cold_start");
  const engine::ScriptClass entry = domain.FindClass("HotFixDomain.HFHotFixMgr");
  try {
    entry.FindMethod("Start", 0).Call(entry.New());
  } catch (const engine::ScriptError&) {
    // The layer's Start goes on to members of the host API, which this process has not; the
    // time taken ends at the line it logs first, before those.
  }
  return 0;
}

// Milliseconds from the spawn of `args` to the first output line holding kStartLine; the
// program then runs to its end, which must be a clean one.
double MillisToStart(std::vector<std::string> args) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    std::perror("cold_start: pipe");
    std::exit(1);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto t0 = bench::Clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cold_start: cannot start %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  double millis = -1;
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    output.append(buffer, static_cast<size_t>(n));
    if (millis < 0 && output.find(kStartLine) != std::string::npos)
      millis = std::chrono::duration<double, std::milli>(bench::Clock::now() - t0).count();
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (millis < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "cold_start: %s did not reach the layer's Start and end cleanly (status %d):\n%s", argv[0], status, output.c_str());
    std::exit(1);
  }
  return millis;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--floor") == 0) return Floor();
  bench::CheckArguments(argc, argv);

  // The settings shipped beside the program; only the data root is the benchmark's own.
  tavrel::test::TempDir dir;
  const std::string data = (dir.Path() / "data").string();
  // A returning user: the consent was given at an earlier start. The update screen starts a
  // quarter second (15 frames) after the host.
  fs::create_directories(data);
  for (const char* flag : {"FirstStart.bin", "AgreeToPrivacy.bin"}) std::ofstream(fs::path(data) / flag) << "1";
  std::vector<std::string> host = {TAVREL_HOST_BINARY, "--frames", "40", "--data-root", data};
  const std::vector<std::string> floor = {fs::read_symlink("/proc/self/exe").string(), "--floor"};

  std::vector<std::string> withPlugin = host;
  host.push_back("--no-plugin");

  // One uncounted round for the page cache, then the three take turns.
  std::vector<double> floorMs, hostMs, pluginMs;
  for (int round = -1; round < kPairs; ++round) {
    const double f = MillisToStart(floor), h = MillisToStart(host), p = MillisToStart(withPlugin);
    if (round < 0) continue;
    floorMs.push_back(f);
    hostMs.push_back(h);
    pluginMs.push_back(p);
  }
  const bench::Paired r = bench::PairMedians(floorMs, hostMs);
  const bench::Paired withJvm = bench::PairMedians(floorMs, pluginMs);
  std::printf(
      "cold_start: %.1f ms from process start to the layer's Start in tavrel-host, %.1f ms in the runtime floor, median of %zu pairs "
      "(middle half of the ratios %.2f to %.2f)\n",
      r.subject, r.baseline, r.pairs, r.ratioLow, r.ratioHigh);
  std::printf("cold_start: with the desktop plugin (the embedded JVM and its band simulator) %.1f ms, ratio %.2f (for information)\n",
              withJvm.subject, withJvm.ratio);
  std::printf("cold_start: ratio %.2f against runtime floor (goal 1.5)\n", r.ratio);
  return 0;
}
