// The bulk downloader on a game-like content set served by nginx on loopback, against
// `curl --parallel --parallel-max 10` and `aria2c -j 10` on the same set in the same run:
// 300 files of 1 to 64 KiB, 90 of 64 KiB to 2 MiB and 10 of 4 to 16 MiB (fixed seed),
// downloaded into a fresh folder 10 at a time, in transfer mode 1 (the update check's) and
// mode 0 (workers of the pool). Our frame loop runs as the app's does: at its target rate of
// 200 frames a second, sleeping until the next frame is due.
//
// The tools take turns, round after round; each figure is the median of the rounds, each ratio
// the median of the rounds' ratios. Between runs the folder is removed and dirty pages are
// flushed, outside the timing. Printed too: peak resident memory of each downloader and the
// main thread's host work per frame (the time of Engine::Step) while the batch runs.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/web/CurlTransport.h"
#include "scheduling/CoroutineHelper.h"
#include "update/DownLoadHelper.h"

#include "BenchSupport.h"
#include "ProgramRuns.h"

// The benchmark serves its content with the same real nginx as the tests.
#include "ContentSet.h"
#include "NginxServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const int kRuns = bench::Sized(5, 1);
constexpr int kParallel = 10;
constexpr int kFps = 200;

using tavrel::test::ContentSet;
ContentSet MakeContent(const fs::path& root) { return tavrel::test::MakeContentSet(root, bench::Sized(1, 64)); }


// Peak resident memory of this process since the last reset, in MiB.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

struct Run {
  double millis = 0;
  double peakMiB = 0;
  std::vector<double> frameMicros;  // host work per frame, ours only
  std::vector<double> idleMicros;   // the same without a batch
};

Run FromProgram(const bench::ProgramRun& p) {
  Run run;
  run.millis = p.millis;
  run.peakMiB = p.peakMiB;
  return run;
}

Run RunCurl(const ContentSet& set, const std::string& base, const fs::path& out, const fs::path& work) {
  return FromProgram(bench::RunCurl(set.names, base, out, work, kParallel));
}

Run RunAria2(const ContentSet& set, const std::string& base, const fs::path& out, const fs::path& work) {
  std::ofstream list(work / "aria2.txt");
  for (const auto& name : set.names) list << base << name << "\n  out=" << name << "\n";
  list.close();
  return FromProgram(bench::RunProgram({"aria2c", "-j", std::to_string(kParallel), "-i", (work / "aria2.txt").string(), "--dir=" + out.string(),
                     "--allow-overwrite=true", "--auto-file-renaming=false", "--file-allocation=none", "--console-log-level=error",
                     "--summary-interval=0", "--download-result=hide", "-q"}));
}

Run RunOurs(int mode, const ContentSet& set, const std::string& base, const fs::path& out) {
  engine::EngineOptions options;
  options.persistentDataPath = out.string();
  engine::Engine e(options);
  engine::web::InstallCurlTransport();
  auto* helper = engine::GameObject::Create("Helpers")->AddComponent<Common::CoroutineHelper>();
  Common::DownLoadHelper& loader = Common::DownLoadHelper::AttachTo(*helper);
  const auto period = std::chrono::nanoseconds(1'000'000'000LL / kFps);
  e.Step(1.0 / kFps);

  auto info = std::make_shared<Common::DownLoadInfo>();
  for (const auto& name : set.names) {
    info->srcPath.push_back(base + name);
    info->desPath.push_back((out / name).string());
  }
  info->threadCount = kParallel;
  bool done = false;
  info->completeAC = [&] { done = true; };

  Run run;
  // The same loop without a batch, for comparison.
  for (int i = 0; i < 100; ++i) {
    const auto s = Clock::now();
    e.Step(1.0 / kFps);
    run.idleMicros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - s).count());
  }
  ResetPeakMemory();
  const auto t0 = Clock::now();
  if (!loader.AddDownLoad("bench", info, mode)) std::exit(1);
  auto next = Clock::now();
  while (!done) {
    const auto s = Clock::now();
    e.Step(1.0 / kFps);
    run.frameMicros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - s).count());
    next += period;
    std::this_thread::sleep_until(next);
  }
  run.millis = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  run.peakMiB = PeakMemoryMiB();
  return run;
}

void CheckComplete(const ContentSet& set, const fs::path& www, const fs::path& out, const char* who) {
  for (const auto& name : set.names) {
    std::error_code ec;
    if (fs::file_size(out / name, ec) != fs::file_size(www / name)) {
      std::fprintf(stderr, "%s: %s did not arrive whole\n", who, name.c_str());
      std::exit(1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::CheckArguments(argc, argv);
  engine::Debug::SetConsoleOutput(false);
  tavrel::test::TempDir dir;
  const fs::path www = dir.Path() / "www";
  const ContentSet set = MakeContent(www);
  tavrel::test::NginxServer nginx(www);
  const std::string base = nginx.Url("");

  struct Tool {
    const char* name;
    std::function<Run(const fs::path&)> run;
    std::vector<Run> runs;
  };
  std::vector<Tool> tools{
      {"curl", [&](const fs::path& out) { return RunCurl(set, base, out, dir.Path()); }, {}},
      {"aria2c", [&](const fs::path& out) { return RunAria2(set, base, out, dir.Path()); }, {}},
      {"mode1", [&](const fs::path& out) { return RunOurs(1, set, base, out); }, {}},
      {"mode0", [&](const fs::path& out) { return RunOurs(0, set, base, out); }, {}},
  };
  // One warm-up pass puts the content in the page cache; then the tools take turns.
  for (int r = -1; r < kRuns; ++r) {
    for (Tool& tool : tools) {
      const fs::path out = dir.Path() / ("out-" + std::string(tool.name));
      fs::remove_all(out);
      ::sync();
      Run run = tool.run(out);
      CheckComplete(set, www, out, tool.name);
      fs::remove_all(out);
      ::sync();
      if (r >= 0) tool.runs.push_back(std::move(run));
    }
  }

  auto millis = [](const Tool& t) {
    std::vector<double> v;
    for (const Run& r : t.runs) v.push_back(r.millis);
    return v;
  };
  auto medianPeak = [](const Tool& t) {
    std::vector<double> v;
    for (const Run& r : t.runs) v.push_back(r.peakMiB);
    return bench::Median(v);
  };
  std::printf("download.set: %zu files, %.1f MiB (300 of 1-64 KiB, 90 of 64 KiB-2 MiB, 10 of 4-16 MiB), %d at a time, median of %d runs\n",
              set.names.size(), static_cast<double>(set.bytes) / (1 << 20), kParallel, kRuns);
  for (const Tool& tool : tools) {
    std::printf("download.%s: %.0f ms, peak resident memory %.1f MiB", tool.name, bench::Median(millis(tool)), medianPeak(tool));
    if (!tool.runs.front().frameMicros.empty()) {
      std::vector<double> all;
      for (const Run& r : tool.runs) all.insert(all.end(), r.frameMicros.begin(), r.frameMicros.end());
      std::vector<double> idle;
      for (const Run& r : tool.runs) idle.insert(idle.end(), r.idleMicros.begin(), r.idleMicros.end());
      std::printf(", host work per frame %.1f us median, %.1f us at the 99th percentile (%d fps; %.1f us without a batch)", bench::Percentile(all, 0.5),
                  bench::Percentile(all, 0.99), kFps, bench::Percentile(idle, 0.5));
    }
    std::printf("\n");
  }
  // Each run of ours against curl's run of the same round.
  const std::vector<double> curl = millis(tools[0]);
  std::printf("download: ratio %.2f against curl --parallel (goal 1.25), mode 1\n", bench::PairMedians(curl, millis(tools[2])).ratio);
  std::printf("download: ratio %.2f against curl --parallel (goal 1.25), mode 0\n", bench::PairMedians(curl, millis(tools[3])).ratio);
  return 0;
}
