// Log and video costs:
//  (a) entries per second that the log collector writes when eight threads log at once
//      through the engine's log, against the same entry texts appended by a plain locked
//      open-write-flush-close loop from eight threads, in turn in the same run (goal: the
//      collector takes at most 1.2 times as long);
//  (b) what a 1080p clip costs per frame: drawing each picture (libmpv's software render and
//      the copy into RGBA, on the player's render thread) and the main thread's frame hook
//      (events, taking the picture into the texture), each against the budget of one frame at
//      60 fps. Decoding runs on libmpv's own threads.
// Files are flushed and removed outside the timing.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "Clips.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/video/VideoPlayer.h"
#include "services/LogCollector.h"

namespace {

namespace fs = std::filesystem;

constexpr int kThreads = 8;
const int kEntriesEach = bench::Sized(2'000, 20);
const int kPairs = bench::Sized(15, 1);

std::string Message(int thread, int i) {
  return "worker " + std::to_string(thread) + " finished download task " + std::to_string(i) + " of the content update";
}

template <class PerThread>
double RunThreads(PerThread&& perThread) {
  return bench::Seconds([&] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { perThread(t); });
    for (auto& thread : threads) thread.join();
  });
}

void Settle(const fs::path& file) {
  ::sync();
  std::error_code ec;
  fs::remove(file, ec);
}

// The plain loop: one lock, and per entry fopen, fwrite, fflush, fclose.
double PlainSeconds(const fs::path& file) {
  std::mutex lock;
  const double s = RunThreads([&](int t) {
    for (int i = 0; i < kEntriesEach; ++i) {
      const std::string entry = Tavrel::LogCollector::EntryText(Message(t, i), {}, engine::LogType::Log) + "\n";
      std::lock_guard<std::mutex> guard(lock);
      FILE* out = std::fopen(file.c_str(), "a");
      if (!out) continue;
      std::fwrite(entry.data(), 1, entry.size(), out);
      std::fflush(out);
      std::fclose(out);
    }
  });
  Settle(file);
  return s;
}

double CollectorSeconds(const fs::path& file) {
  Tavrel::LogCollector collector(true);
  const double s = RunThreads([&](int t) {
    for (int i = 0; i < kEntriesEach; ++i) engine::Debug::Log(Message(t, i));
  });
  Settle(file);
  return s;
}

// Main-thread seconds per drawn frame of a 1080p clip played through once.
double VideoFrameSeconds(tavrel::test::EngineHarness& harness, const fs::path& clip, int64_t& frames, double& drawPerFrame) {
  auto* player = engine::GameObject::Create("bench video")->AddComponent<engine::VideoPlayer>();
  bool done = false;
  player->AddListener([&](engine::VideoPlayer&, engine::VideoEvent e, int) {
    done = done || e == engine::VideoEvent::FinishedPlaying || e == engine::VideoEvent::Error;
  });
  player->Open(clip.string(), true);
  double busy = 0;
  const auto deadline = bench::Clock::now() + std::chrono::seconds(60);
  while (!done && bench::Clock::now() < deadline) {
    player->WaitForActivity(std::chrono::milliseconds(100));
    busy += bench::Seconds([&] { harness.Engine().Step(1.0 / 60); });
  }
  frames = player->FramesDrawn();
  drawPerFrame = frames > 0 ? player->DrawSeconds() / static_cast<double>(frames) : 0;
  engine::GameObject::Destroy(&player->GetGameObject());
  harness.Engine().Step(1.0 / 60);
  return frames > 0 ? busy / static_cast<double>(frames) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  bench::CheckArguments(argc, argv);
  engine::Debug::SetConsoleOutput(false);
  tavrel::test::EngineHarness harness;
  const fs::path file = harness.Persistent().Path() / "MK_log.txt";
  const bench::Paired log = bench::MeasurePaired(kPairs, [&] { return PlainSeconds(file); }, [&] { return CollectorSeconds(file); });
  const double entries = kThreads * kEntriesEach;
  std::printf("log: %d threads x %d entries: collector %.0f entries/s, plain loop %.0f entries/s (%zu pairs, middle half of the ratios %.2f to %.2f)\n",
              kThreads, kEntriesEach, entries / log.subject, entries / log.baseline, log.pairs, log.ratioLow, log.ratioHigh);

  const tavrel::test::TempDir clips;
  const fs::path clip = clips.Path() / "1080p.mp4";
  tavrel::test::MakeClip(clip, {.colours = {"red", "lime", "blue", "white"}, .secondsEach = bench::Sized(1.0, 0.1), .width = 1920, .height = 1080});
  int64_t frames = 0;
  double drawPerFrame = 0;
  const double perFrame = VideoFrameSeconds(harness, clip, frames, drawPerFrame);
  std::printf("video: 1080p clip, %lld frames: %.2f ms drawing each on the render thread, %.2f ms of main thread per frame\n",
              static_cast<long long>(frames), drawPerFrame * 1e3, perFrame * 1e3);

  std::printf("log.collector: ratio %.2f against locked write-flush-close loop (goal 1.2)\n", log.ratio);
  std::printf("video.draw_1080p: ratio %.2f against a 60 fps frame (goal 2, render thread)\n", drawPerFrame * 60.0);
  std::printf("video.main_thread_1080p: ratio %.2f against a 60 fps frame (goal 0.1)\n", perFrame * 60.0);
  return 0;
}
