// The update check, end to end and in its parts:
// - update: the whole update of the download benchmark's content set (400 files, published as a
//   server tree with sizes and SHA-256) from nginx on loopback, from the first version read to
//   the completion action, with the durable local version file and the hash check of every
//   file, against `curl --parallel --parallel-max 10` fetching the same files in the same run.
//   Ours flushes every file to the disk before the local version file lists it, which curl
//   does not: that costs the disk's write time of the set (about 0.2 s for its 200 MiB here).
//   Our frame loop runs as the app's does, at 200 frames a second.
// - update_decision: the check of a 10,000-entry and of a 100,000-entry file map with nothing to
//   download (the comparison of every entry with the local version file, and a look at each
//   listed file on the disk); the larger should take at most 11 times as long as the smaller.
// - update_nothing_changed: the host's own work (the time of its frames) from the start of the
//   check to the completion action, when the content set is current.
// Each figure is the median of its runs; the tools take turns round after round.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "content/ContentTree.h"
#include "content/VersionFile.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/web/CurlTransport.h"
#include "scheduling/CoroutineHelper.h"
#include "settings/AppConfig.h"
#include "settings/DeploymentSettings.h"
#include "update/DownLoadHelper.h"
#include "update/RecordingUpdateScreenView.h"
#include "update/UpdateCheck.h"

#include "BenchSupport.h"
#include "ContentSet.h"
#include "NginxServer.h"
#include "ProgramRuns.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const int kRuns = bench::Sized(5, 1);
constexpr int kFps = 200;

struct CheckRun {
  double millis = 0;      // wall time from _Show to the completion action
  double hostMillis = 0;  // time spent in the frames meanwhile
};

// One check in an engine of its own, whose data root is `data`; paced at kFps, or stepping as
// fast as it can when `paced` is false.
CheckRun RunCheck(const fs::path& data, const fs::path& streaming, bool paced) {
  engine::EngineOptions options;
  options.persistentDataPath = data.string();
  options.streamingAssetsPath = streaming.string();
  options.platform = 1;
  engine::Engine e(options);
  engine::web::InstallCurlTransport();
  auto* helper = engine::GameObject::Create("Helpers")->AddComponent<Common::CoroutineHelper>();
  Common::DownLoadHelper::AttachTo(*helper);
  Common::AppConfig::ServerIndex = -1;
  e.Step(1.0 / kFps);
  Tavrel::RecordingUpdateScreenView screen;
  CheckRun run;
  {
    Tavrel::UpdateCheck check(screen);
    bool done = false;
    check.SetCompleteAC([&] { done = true; });
    const auto period = std::chrono::nanoseconds(1'000'000'000LL / kFps);
    const auto t0 = Clock::now();
    auto next = t0;
    check._Show();
    // Unpaced, each frame advances the engine's clock by the real time since the last one, so
    // the check's time limits count real seconds however fast the frames come.
    auto last = t0;
    while (!done) {
      const auto s = Clock::now();
      e.Step(paced ? 1.0 / kFps : std::max(1e-6, std::chrono::duration<double>(s - last).count()));
      last = s;
      run.hostMillis += std::chrono::duration<double, std::milli>(Clock::now() - s).count();
      if (check.GetState() == Tavrel::UpdateCheck::State::CheckError || Clock::now() - t0 > std::chrono::seconds(120)) {
        std::fprintf(stderr, "update: the check did not finish (%s)\n", screen.statusText.c_str());
        std::exit(1);
      }
      if (paced) {
        next += period;
        std::this_thread::sleep_until(next);
      }
    }
    run.millis = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  return run;
}

void UseServer(const std::string& base) {
  Common::DeploymentSettings settings;
  settings.publicContentServer = base;
  settings.internalTestServer = base;
  Common::DeploymentSettings::SetCurrent(settings);
}

// A server version file with `entries` entries, a local version file listing the same, and
// the files it lists, of their sizes (holes: the check looks at each file, it reads none).
void MakeLargeMap(const fs::path& www, const fs::path& data, int entries) {
  std::string map;
  map.reserve(static_cast<size_t>(entries) * 100);
  for (int i = 0; i < entries; ++i) {
    char entry[160], path[32];
    std::snprintf(path, sizeof path, "d/%03d/%06d.bin", i % 1000, i);
    std::snprintf(entry, sizeof entry, "0,%d,%s,%d,%064x", i % 7 + 1, path, 1000 + i, i);
    if (i) map.push_back(';');
    map.append(entry);
    const fs::path file = data / "Android/Data" / path;
    fs::create_directories(file.parent_path());
    std::ofstream(file).close();
    fs::resize_file(file, static_cast<uintmax_t>(1000 + i));
  }
  const std::vector<std::string> lines = {"0", "1", "0", "", "", "1.0", map};
  std::string text;
  for (const auto& l : lines) text.append(l).push_back('\n');
  Tavrel::ContentTree::WriteFile(www / "Android/1/Data/version.txt", text);
  auto local = Tavrel::VersionFile::SplitLines(text);
  Tavrel::ContentTree::WriteFile(data / "Android/Data/version.txt", Tavrel::VersionFile::Compose(local));
}

}  // namespace

int main(int argc, char** argv) {
  bench::CheckArguments(argc, argv);
  engine::Debug::SetConsoleOutput(false);
  tavrel::test::TempDir dir;
  const fs::path plain = dir.Path() / "plain", www = dir.Path() / "www", streaming = dir.Path() / "streaming";
  const tavrel::test::ContentSet set = tavrel::test::MakeContentSet(plain, bench::Sized(1, 64));
  Tavrel::ContentTree::PublishStandard(plain, www, "Android", {.resVer = "1", .showVer = "1.0"});
  Tavrel::ContentTree::WriteFile(streaming / "InnerVersion.txt", Tavrel::ContentTree::InnerVersionText({.resVer = "1", .showVer = "1.0"}));
  tavrel::test::NginxServer nginx(www);
  const std::string base = nginx.Url("");
  UseServer(base.substr(0, base.size() - 1));
  const std::string filesBase = base + "Android/1/Data/";

  // The decision over 10,000 and 100,000 entries.
  const int smallMap = bench::Sized(10'000, 100);
  std::vector<double> small, large;
  for (int entries : {smallMap, 10 * smallMap}) {
    const std::string tag = std::to_string(entries);
    MakeLargeMap(dir.Path() / ("map-www-" + tag), dir.Path() / ("map-data-" + tag), entries);
  }
  for (int r = -1; r < kRuns; ++r) {
    for (int entries : {smallMap, 10 * smallMap}) {
      const std::string tag = std::to_string(entries);
      const fs::path w = dir.Path() / ("map-www-" + tag), d = dir.Path() / ("map-data-" + tag);
      tavrel::test::NginxServer mapServer(w);
      const std::string mapBase = mapServer.Url("");
      UseServer(mapBase.substr(0, mapBase.size() - 1));
      const double ms = RunCheck(d, streaming, false).millis;
      if (r >= 0) (entries == smallMap ? small : large).push_back(ms);
    }
  }

  std::printf("update_decision.10000: %.1f ms\nupdate_decision.100000: %.1f ms\n", bench::Median(small), bench::Median(large));
  std::printf("update_decision: ratio %.2f against the 10,000-entry map for 10 times the entries (goal 11)\n", bench::PairMedians(small, large).ratio);
  UseServer(base.substr(0, base.size() - 1));

  // The whole update against curl, in turns; one warm-up round puts the files in the page cache.
  std::vector<double> curl, ours, host;
  for (int r = -1; r < kRuns; ++r) {
    const fs::path outCurl = dir.Path() / "out-curl", outOurs = dir.Path() / "out-ours";
    fs::remove_all(outCurl);
    fs::remove_all(outOurs);
    ::sync();
    const double c = bench::RunCurl(set.names, filesBase, outCurl, dir.Path(), 10).millis;
    fs::remove_all(outCurl);
    ::sync();
    const CheckRun o = RunCheck(outOurs, streaming, true);
    for (const auto& name : set.names) {
      std::error_code ec;
      if (fs::file_size(outOurs / "Android/Data" / name, ec) != fs::file_size(plain / name)) {
        std::fprintf(stderr, "update: %s did not arrive whole\n", name.c_str());
        return 1;
      }
    }
    // The same content, current now: the check finds nothing to download.
    const CheckRun unchanged = RunCheck(outOurs, streaming, false);
    fs::remove_all(outOurs);
    ::sync();
    if (r < 0) continue;
    curl.push_back(c);
    ours.push_back(o.millis);
    host.push_back(unchanged.hostMillis);
  }

  std::printf("update.set: %zu files, %.1f MiB, 10 at a time, median of %d runs\n", set.names.size(), static_cast<double>(set.bytes) / (1 << 20), kRuns);
  std::printf("update.curl: %.0f ms\nupdate.ours: %.0f ms (%d fps)\n", bench::Median(curl), bench::Median(ours), kFps);
  std::printf("update: ratio %.2f against curl --parallel --parallel-max 10 (goal 1.3)\n", bench::PairMedians(curl, ours).ratio);
  std::printf("update_nothing_changed: %.1f ms of host work from the start of the check to the completion action (%zu files current)\n",
              bench::Median(host), set.names.size());
  return 0;
}
