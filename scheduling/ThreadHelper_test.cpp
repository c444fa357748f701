// Direct workers on real threads: the state cycle, retries and failures, delays and loops,
// and Restart and Stop waking a worker from a long sleep. Every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "scheduling/ThreadHelper.h"

using namespace std::chrono_literals;
using Common::ThreadHelper;
using Common::ThreadState;
using tavrel::test::LogRecorder;
using Clock = std::chrono::steady_clock;

namespace {

// Far above what any case needs; reaching it means the behaviour is missing.
constexpr auto kBound = 10s;

// What happened on a worker, in order, with the time and thread of each event.
class Events {
 public:
  void Add(int value = 0) {
    std::lock_guard<std::mutex> g(mutex_);
    values_.push_back(value);
    times_.push_back(Clock::now());
    threads_.push_back(std::this_thread::get_id());
    changed_.notify_all();
  }
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> lk(mutex_);
    return changed_.wait_for(lk, kBound, [&] { return values_.size() >= count; });
  }
  size_t Count() const {
    std::lock_guard<std::mutex> g(mutex_);
    return values_.size();
  }
  std::vector<int> Values() const {
    std::lock_guard<std::mutex> g(mutex_);
    return values_;
  }
  std::vector<Clock::time_point> Times() const {
    std::lock_guard<std::mutex> g(mutex_);
    return times_;
  }
  std::vector<std::thread::id> Threads() const {
    std::lock_guard<std::mutex> g(mutex_);
    return threads_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> values_;
  std::vector<Clock::time_point> times_;
  std::vector<std::thread::id> threads_;
};

// Spins (no sleeping) until the worker reaches a state, within the bound.
bool WaitForState(const ThreadHelper& worker, ThreadState state) {
  const auto until = Clock::now() + kBound;
  while (worker.ThreadState() != state) {
    if (Clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

// Fires when the last copy of a task function lets go of it, i.e. when the worker's thread
// has finished with the task.
struct Released {
  std::shared_ptr<std::promise<void>> promise = std::make_shared<std::promise<void>>();
  std::future<void> future = promise->get_future();
  struct Token {
    std::shared_ptr<std::promise<void>> p;
    ~Token() { p->set_value(); }
  };
  std::shared_ptr<Token> token{new Token{promise}};
};

auto Millis(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d); }

}  // namespace

TEST(ThreadHelper, RunsOneShotTasksThroughTheStateCycleOnOneThread) {
  Events calls, completions;
  ThreadHelper worker(7, 40, [&] { calls.Add(1); return true; }, 0, false, 0);
  worker.CompleteAC = [&](int32_t id) { completions.Add(id); };
  EXPECT_EQ(worker.ThreadState(), ThreadState::Idle);
  EXPECT_EQ(worker.GetThreadId(), 7);

  EXPECT_EQ(worker.Start(), 7);
  ASSERT_TRUE(completions.WaitFor(1));
  ASSERT_TRUE(WaitForState(worker, ThreadState::Pause));

  worker.Restart(41, [&] { calls.Add(2); return true; }, 0, false, 0);
  ASSERT_TRUE(completions.WaitFor(2));
  EXPECT_EQ(completions.Values(), (std::vector<int>{40, 41}));
  EXPECT_EQ(calls.Values(), (std::vector<int>{1, 2}));
  EXPECT_EQ(calls.Threads()[0], calls.Threads()[1]) << "a restarted worker keeps its thread";
  EXPECT_EQ(completions.Threads()[0], calls.Threads()[0]) << "CompleteAC runs on the worker";

  worker.Stop();
  EXPECT_EQ(worker.ThreadState(), ThreadState::Stop);
  worker.Restart(42, [&] { calls.Add(3); return true; }, 0, false, 0);
  EXPECT_EQ(worker.ThreadState(), ThreadState::Stop) << "a stopped worker stays stopped";
}

TEST(ThreadHelper, OneShotWithoutATaskFunctionPauses) {
  ThreadHelper worker(1, 0, nullptr, 0, false, 0);
  worker.Start();
  EXPECT_TRUE(WaitForState(worker, ThreadState::Pause));
}

// A one-shot task is called until it returns true, 20 ms apart after a false result or a
// failure, and reported once. Failures are logged with the worker's id, not once per call.
enum class Result { True, False, Throw };
struct RetryCase {
  const char* name;
  std::vector<Result> results;
  int expectedErrorLines;
};

class ThreadHelperRetry : public ::testing::TestWithParam<RetryCase> {};

TEST_P(ThreadHelperRetry, CallsUntilTrueAndReportsOnce) {
  const RetryCase& c = GetParam();
  LogRecorder log;
  Events calls, completions;
  std::atomic<size_t> next{0};
  ThreadHelper worker(
      5, 9,
      [&] {
        const size_t i = next++;
        calls.Add();
        if (i >= c.results.size()) return true;  // called too often: the count check fails
        const Result r = c.results[i];
        if (r == Result::Throw) throw std::runtime_error("disk went away");
        return r == Result::True;
      },
      0, false, 0);
  worker.CompleteAC = [&](int32_t id) { completions.Add(id); };
  worker.Start();

  ASSERT_TRUE(completions.WaitFor(1));
  ASSERT_TRUE(WaitForState(worker, ThreadState::Pause));
  EXPECT_EQ(calls.Count(), c.results.size());
  EXPECT_EQ(completions.Values(), std::vector<int>{9});
  const auto times = calls.Times();
  for (size_t i = 1; i < times.size(); ++i)
    EXPECT_GE(Millis(times[i] - times[i - 1]), ThreadHelper::kRetryPause) << "call " << i << " came without the retry pause";
  EXPECT_EQ(log.Count(engine::LogType::Error, "worker thread 5"), c.expectedErrorLines);
  if (c.expectedErrorLines > 0) {
    EXPECT_TRUE(log.Contains("disk went away"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreadHelperRetry,
                         ::testing::Values(RetryCase{"TrueAtOnce", {Result::True}, 0},
                                           RetryCase{"FalseFalseTrue", {Result::False, Result::False, Result::True}, 0},
                                           RetryCase{"ThrowThenTrue", {Result::Throw, Result::True}, 1},
                                           // Four failures within a second: one line.
                                           RetryCase{"ThrowsRepeatedly", {Result::Throw, Result::Throw, Result::False, Result::Throw, Result::Throw, Result::True}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThreadHelper, DelaysTheFirstRunAndPausesBeforeEachLoopPass) {
  Events calls, completions;
  ThreadHelper worker(3, 0, [&] { calls.Add(); return true; }, 0.2f, true, 0.1f);
  worker.CompleteAC = [&](int32_t id) { completions.Add(id); };
  const auto started = Clock::now();
  worker.Start();
  ASSERT_TRUE(calls.WaitFor(3));
  const auto times = calls.Times();
  EXPECT_GE(Millis(times[0] - started), 300ms) << "delay 0.2 s, then the loop pause 0.1 s";
  EXPECT_GE(Millis(times[1] - times[0]), 100ms);
  EXPECT_GE(Millis(times[2] - times[1]), 100ms);
  EXPECT_EQ(worker.ThreadState(), ThreadState::Busing) << "a looping task never finishes by itself";
  EXPECT_EQ(completions.Count(), 0u);
}

TEST(ThreadHelper, RestartWakesAWorkerFromALongDelay) {
  Events first, second;
  ThreadHelper worker(2, 0, [&] { first.Add(); return true; }, 3600.0f, false, 0);
  worker.Start();
  worker.Restart(1, [&] { second.Add(); return true; }, 0, false, 0);
  ASSERT_TRUE(second.WaitFor(1)) << "the new task waits for the old task's hour-long delay";
  EXPECT_EQ(first.Count(), 0u);
}

TEST(ThreadHelper, StopEndsAWorkerSleepingALongDelayAtOnce) {
  Released released;
  Events calls;
  auto worker = std::make_unique<ThreadHelper>(
      4, 0, [&calls, token = released.token] { calls.Add(); return true; }, 3600.0f, false, 0);
  released.token.reset();
  worker->Start();
  auto stopped = std::async(std::launch::async, [&] { worker->Stop(); });
  ASSERT_EQ(stopped.wait_for(kBound), std::future_status::ready) << "Stop waited for the delay";
  worker.reset();
  // The thread was joined, so the task is let go of by now.
  EXPECT_EQ(released.future.wait_for(0s), std::future_status::ready);
  EXPECT_EQ(calls.Count(), 0u);
}

TEST(ThreadHelper, StopDoesNotWaitForARunningTaskAndReportsNothingAfter) {
  Released released;
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  Events entered, completions;
  auto worker = std::make_unique<ThreadHelper>(
      6, 0,
      [&entered, open, token = released.token] {
        entered.Add();
        open.wait_for(kBound);
        return true;
      },
      0, false, 0);
  released.token.reset();
  worker->CompleteAC = [&](int32_t id) { completions.Add(id); };
  worker->Start();
  ASSERT_TRUE(entered.WaitFor(1));

  auto stopped = std::async(std::launch::async, [&] { worker->Stop(); });
  ASSERT_EQ(stopped.wait_for(kBound), std::future_status::ready) << "Stop waited for the task function";
  worker.reset();
  gate.set_value();
  // The detached thread finishes the call, lets go of the task and ends without reporting.
  ASSERT_EQ(released.future.wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(completions.Count(), 0u);
}
