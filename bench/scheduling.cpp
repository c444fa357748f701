// Scheduling costs, each against its baseline in the same run:
//  (a) round trip of 100,000 tasks (submitted on the main thread, completion action run on
//      the main thread) through the worker pool, against a plain mutex-and-condition-variable
//      queue feeding the same number of std::thread workers;
//  (b) one frame's pass over 10,000 armed named delay functions, in ns per record, and the
//      same with 100,000 records: the pass should stay linear in the count.
// Figures are medians of several runs.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "scheduling/CoroutineHelper.h"
#include "scheduling/ThreadMgr.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTasks = 100'000;
constexpr int kRuns = 7;

template <class F>
double MedianMillis(F&& run) {
  std::vector<double> times;
  for (int r = 0; r < kRuns; ++r) {
    const auto t0 = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// ---- (a) round trip ------------------------------------------------------------------------

// The baseline: one locked queue of tasks that the workers drain, and one locked queue of
// finished ids that the main thread drains and completes.
class PlainQueuePool {
 public:
  explicit PlainQueuePool(int workers) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~PlainQueuePool() {
    {
      std::lock_guard<std::mutex> g(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void Submit(int32_t id, std::function<bool()> task, std::function<void(int32_t)> done) {
    {
      std::lock_guard<std::mutex> g(doneMutex_);
      actions_.push_back(std::move(done));
    }
    {
      std::lock_guard<std::mutex> g(mutex_);
      tasks_.push_back({id, std::move(task)});
    }
    wake_.notify_one();
  }

  // Runs the completion actions of the tasks finished so far; returns how many.
  int Deliver() {
    batch_.clear();
    {
      std::lock_guard<std::mutex> g(doneMutex_);
      batch_.swap(finished_);
    }
    for (int32_t id : batch_) {
      std::function<void(int32_t)> action = std::move(actions_[static_cast<size_t>(id)]);
      action(id);
    }
    return static_cast<int>(batch_.size());
  }

  void Reset() { actions_.clear(); }

 private:
  struct Task {
    int32_t id;
    std::function<bool()> run;
  };

  void Work() {
    for (;;) {
      Task task;
      {
        std::unique_lock<std::mutex> lk(mutex_);
        wake_.wait(lk, [this] { return stop_ || !tasks_.empty(); });
        if (stop_) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      while (!task.run()) {
      }
      std::lock_guard<std::mutex> g(doneMutex_);
      finished_.push_back(task.id);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool stop_ = false;
  std::mutex doneMutex_;
  std::vector<int32_t> finished_;
  std::vector<std::function<void(int32_t)>> actions_;
  std::vector<int32_t> batch_;
  std::vector<std::thread> threads_;
};

double PoolRoundTripMillis(engine::Engine& e, Common::ThreadMgr& mgr) {
  return MedianMillis([&] {
    int submitted = 0;
    int completed = 0;
    auto task = [] { return true; };
    auto done = [&completed](int32_t) { ++completed; };
    while (completed < kTasks) {
      while (submitted < kTasks && mgr.ThreadFunc(task, 0, done, false, 0) >= 0) ++submitted;
      e.Step(0.0);
    }
  });
}

double PlainRoundTripMillis(int workers) {
  PlainQueuePool pool(workers);
  return MedianMillis([&] {
    pool.Reset();
    int completed = 0;
    auto task = [] { return true; };
    auto done = [&completed](int32_t) { ++completed; };
    for (int32_t id = 0; id < kTasks; ++id) pool.Submit(id, task, done);
    while (completed < kTasks) pool.Deliver();
  });
}

// ---- (b) named delay pass ------------------------------------------------------------------

struct DelayPass {
  double nsPerRecordSmall;
  double nsPerRecordLarge;
  double ratio;  // a large pass over a small one
};

// Both sizes live in one engine and are timed in turn, run after run, so that what else
// the machine does weighs on both alike. A pass is the helper's frame hook.
DelayPass MeasureDelayPass(int small, int large) {
  engine::Engine e;
  auto make = [](int records) {
    auto* helper = engine::GameObject::Create("Helpers")->AddComponent<Common::CoroutineHelper>();
    for (int i = 0; i < records; ++i) helper->StartDelayFunc("delay-" + std::to_string(i), true, 1e9f, [] {});
    return helper;
  };
  Common::CoroutineHelper* smallHelper = make(small);
  Common::CoroutineHelper* largeHelper = make(large);
  e.Step(1.0 / 60);  // start hooks; every pass counts this frame's time
  constexpr double kRecordsPerRun = 2'000'000;
  auto nsPerRecord = [&](Common::CoroutineHelper* helper, int records) {
    const int passes = static_cast<int>(kRecordsPerRun / records);
    const auto t0 = Clock::now();
    for (int p = 0; p < passes; ++p) helper->Update();
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / (double(passes) * records);
  };
  std::vector<double> smallNs, largeNs, ratios;
  for (int r = 0; r < 3 * kRuns; ++r) {
    smallNs.push_back(nsPerRecord(smallHelper, small));
    largeNs.push_back(nsPerRecord(largeHelper, large));
    ratios.push_back(largeNs.back() * large / (smallNs.back() * small));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  return {median(smallNs), median(largeNs), median(ratios)};
}

}  // namespace

int main() {
  engine::Debug::SetConsoleOutput(false);

  double poolMs, plainMs;
  {
    engine::Engine e;
    auto* mgr = engine::GameObject::Create("Helpers")->AddComponent<Common::ThreadMgr>();
    e.Step(0.0);
    PoolRoundTripMillis(e, *mgr);  // warm: the workers exist from here on
    poolMs = PoolRoundTripMillis(e, *mgr);
    plainMs = PlainRoundTripMillis(mgr->MaxThreadCount());
  }
  std::printf("scheduling.round_trip: %d tasks in %.2f ms through the pool, %.2f ms through a mutex-cv queue (%d workers)\n", kTasks, poolMs,
              plainMs, Common::ThreadMgr::kDefaultMaxThreadCount);

  const DelayPass pass = MeasureDelayPass(10'000, 100'000);
  std::printf("scheduling.delay_pass: %.2f ns per record with 10,000 records, %.2f ns with 100,000\n", pass.nsPerRecordSmall,
              pass.nsPerRecordLarge);

  std::printf("scheduling.round_trip: ratio %.2f against mutex-cv queue (goal 1.5)\n", poolMs / plainMs);
  std::printf("scheduling.delay_pass: ratio %.2f against 10,000 records (goal 11)\n", pass.ratio);
  return 0;
}
