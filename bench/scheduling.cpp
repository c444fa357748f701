// Scheduling costs, each against its baseline in the same run:
//  (a) round trip of 20,000 tasks (submitted on the main thread, completion action run on
//      the main thread) through the worker pool, against a plain mutex-and-condition-variable
//      queue feeding the same number of std::thread workers;
//  (b) one frame's pass over 10,000 armed named delay functions, in ns per record, and the
//      same with 100,000 records: the pass should stay linear in the count.
// Baseline and subject run in turn; ratios are medians of the pairs' ratios.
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

#include "BenchSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "scheduling/CoroutineHelper.h"
#include "scheduling/ThreadMgr.h"

namespace {


const int kTasks = bench::Sized(20'000, 200);
const int kRuns = bench::Sized(61, 1);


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
  return 1e3 * bench::Seconds([&] {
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

double PlainRoundTripMillis(PlainQueuePool& pool) {
  return 1e3 * bench::Seconds([&] {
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
  const double kRecordsPerRun = bench::Sized(2'000'000, 20'000);
  // A whole pass, in ns: the ratio of two passes is the large count's cost over the small one's.
  auto passNs = [&](Common::CoroutineHelper* helper, int records) {
    const int passes = static_cast<int>(kRecordsPerRun / records);
    return bench::Seconds([&] {
             for (int p = 0; p < passes; ++p) helper->Update();
           }) *
           1e9 / passes;
  };
  const bench::Paired r =
      bench::MeasurePaired(3 * kRuns, [&] { return passNs(smallHelper, small); }, [&] { return passNs(largeHelper, large); });
  return {r.baseline / small, r.subject / large, r.ratio};
}

}  // namespace

int main(int argc, char** argv) {
  bench::CheckArguments(argc, argv);
  engine::Debug::SetConsoleOutput(false);

  bench::Paired roundTrip;
  {
    engine::Engine e;
    auto* mgr = engine::GameObject::Create("Helpers")->AddComponent<Common::ThreadMgr>();
    e.Step(0.0);
    PlainQueuePool plain(mgr->MaxThreadCount());
    // The warm-up pair makes the pool's workers; they exist from then on, as the plain ones do.
    roundTrip = bench::MeasurePaired(kRuns, [&] { return PlainRoundTripMillis(plain); }, [&] { return PoolRoundTripMillis(e, *mgr); });
  }
  std::printf(
      "scheduling.round_trip: %d tasks in %.2f ms through the pool, %.2f ms through a mutex-cv queue (%d workers), median of %zu pairs "
      "(middle half of the ratios %.2f to %.2f)\n",
      kTasks, roundTrip.subject, roundTrip.baseline, Common::ThreadMgr::kDefaultMaxThreadCount, roundTrip.pairs, roundTrip.ratioLow,
      roundTrip.ratioHigh);

  const DelayPass pass = MeasureDelayPass(bench::Sized(10'000, 100), bench::Sized(100'000, 1'000));
  std::printf("scheduling.delay_pass: %.2f ns per record with 10,000 records, %.2f ns with 100,000\n", pass.nsPerRecordSmall,
              pass.nsPerRecordLarge);

  std::printf("scheduling.round_trip: ratio %.2f against mutex-cv queue (goal 1.5)\n", roundTrip.ratio);
  std::printf("scheduling.delay_pass: ratio %.2f against 10,000 records (goal 11)\n", pass.ratio);
  return 0;
}
