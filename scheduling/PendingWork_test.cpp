// What a stepped run waits for, on real worker threads: a one-shot task counts from the moment
// it is handed over until its completion is queued, so a frame stepped after the wait always
// delivers it; a task waiting its retry pause and a looping task do not hold the wait. Every
// wait is bounded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/assets/ImageDecode.h"
#include "scheduling/PendingWork.h"
#include "scheduling/ThreadMgr.h"

using namespace std::chrono_literals;
using Common::PendingWork;
using Common::ThreadMgr;
using Common::WaitForPendingWork;
using tavrel::test::EngineHarness;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr auto kBound = 10s;

struct Pool {
  EngineHarness harness;
  ThreadMgr* mgr = engine::GameObject::Create("Helpers")->AddComponent<ThreadMgr>();
  void Step() { harness.Engine().Step(kFrame); }
};

}  // namespace

// Each task is scheduled in one frame and does a little work of varying length; after the
// wait, the next frame delivers it, every time. A chain (each completion schedules the next
// task) so advances by exactly one task a frame.
TEST(PendingWork, AWaitedTaskIsDeliveredInTheVeryNextFrame) {
  Pool pool;
  pool.Step();
  constexpr int kTasks = 300;
  std::vector<int64_t> scheduledIn, deliveredIn;
  std::function<void()> scheduleNext = [&] {
    const int n = static_cast<int>(scheduledIn.size());
    scheduledIn.push_back(engine::Time::FrameCount());
    auto task = [n] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(n % 7 * 40);
      while (std::chrono::steady_clock::now() < until) {
      }
      return true;
    };
    auto done = [&](int32_t) {
      deliveredIn.push_back(engine::Time::FrameCount());
      if (scheduledIn.size() < kTasks) scheduleNext();
    };
    ASSERT_GE(pool.mgr->ThreadFunc(task, 0, done, false, 0), 0);
  };
  scheduleNext();
  for (int frame = 0; frame < kTasks + 5 && deliveredIn.size() < kTasks; ++frame) {
    const PendingWork left = WaitForPendingWork(kBound);
    ASSERT_TRUE(left.None()) << left.Describe();
    pool.Step();
  }
  ASSERT_EQ(deliveredIn.size(), static_cast<size_t>(kTasks));
  for (int i = 0; i < kTasks; ++i) ASSERT_EQ(deliveredIn[i], scheduledIn[i] + 1) << "task " << i;
}

TEST(PendingWork, CountsOneShotTasksUntilDoneButNotRetryPausesOrLoops) {
  struct Case {
    const char* name;
    std::function<int32_t(ThreadMgr&, std::shared_future<void>)> schedule;
    const char* whileGated;  // what a short wait leaves pending while the gate is shut
  };
  const Case cases[] = {
      {"a one-shot task", [](ThreadMgr& m, std::shared_future<void> gate) {
         return m.ThreadFunc([gate] { return gate.wait_for(kBound) == std::future_status::ready; }, 0, nullptr, false, 0);
       }, "1 worker task"},
      {"a one-shot task through its first delay", [](ThreadMgr& m, std::shared_future<void>) {
         return m.ThreadFunc([] { return true; }, 0.2f, nullptr, false, 0);
       }, "1 worker task"},
      {"a task that fails until the gate opens", [](ThreadMgr& m, std::shared_future<void> gate) {
         return m.ThreadFunc([gate] { return gate.wait_for(0s) == std::future_status::ready; }, 0, nullptr, false, 0);
       }, "nothing"},
      {"a looping task", [](ThreadMgr& m, std::shared_future<void> gate) {
         return m.ThreadFunc([gate] { return gate.wait_for(kBound) == std::future_status::ready; }, 0, nullptr, true, 0);
       }, "nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pool pool;
    std::promise<void> open;
    const std::shared_future<void> gate = open.get_future().share();
    ASSERT_GE(c.schedule(*pool.mgr, gate), 0);
    EXPECT_EQ(WaitForPendingWork(50ms).Describe(), c.whileGated);
    open.set_value();
    EXPECT_TRUE(WaitForPendingWork(kBound).None());
  }
}

TEST(PendingWork, APictureBeingDecodedIsWaitedFor) {
  const std::vector<uint8_t> rgba(size_t{1024} * 1024 * 4, 77);
  const std::string png = engine::EncodePng(1024, 1024, rgba.data(), 1024 * 4);
  engine::PictureDecode decode(std::vector<uint8_t>(png.begin(), png.end()), "p.png");
  EXPECT_TRUE(WaitForPendingWork(kBound).None());
  EXPECT_TRUE(decode.IsDone()) << "the wait ended with the decode";
}

TEST(PendingWork, NothingIsPendingWithoutAnEngineOrAPool) {
  EXPECT_TRUE(Common::CurrentPendingWork().None());
  EngineHarness harness;
  EXPECT_EQ(WaitForPendingWork(0s).Describe(), "nothing");
  const PendingWork several{2, 1, 3, 1};
  EXPECT_EQ(several.Describe(), "2 worker tasks, 1 web request to this machine, 3 asset pack loads, 1 picture decode");
}
