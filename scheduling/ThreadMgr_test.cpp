// The worker pool on real threads, with the main thread stepping frames: the bound and the
// reuse of paused workers, action ids, retries, delays and loops, completion delivery on the
// main thread (once per id, failures keeping the ids behind them), teardown, and a stress
// run of 8 submitting threads. Every wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "scheduling/ThreadMgr.h"

using namespace std::chrono_literals;
using Common::ThreadHelper;
using Common::ThreadMgr;
using tavrel::test::EngineHarness;
using tavrel::test::LogRecorder;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kBound = 10s;
// Every step advances game time by this fixed amount, whatever the wall clock does, so frame
// numbers can be asserted exactly. Workers run in real time.
constexpr double kFrame = 1.0 / 60;

// Rounds down: 199.9 ms becomes 199, so a check for at least 200 ms fails on any early wake-up.
auto Millis(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d); }

// Completion actions as the main thread saw them.
struct Completions {
  std::vector<int32_t> ids;
  // Parallel to ids: frames[i] is the frame in which ids[i] was delivered.
  std::vector<int64_t> frames;
  bool offMainThread = false;
  // Taken when the recorder is built, so build it on the thread that steps the frames.
  std::thread::id main = std::this_thread::get_id();

  // The returned action holds a pointer to this recorder, not a copy. The recorder has to stay in
  // place while any id registered with the action can still complete.
  ThreadMgr::CompleteAction Action() {
    return [this](int32_t id) {
      if (std::this_thread::get_id() != main) offMainThread = true;
      ids.push_back(id);
      frames.push_back(engine::Time::FrameCount());
    };
  }
};

// A task that holds its worker until the gate opens (or the bound passes).
struct Gate {
  std::promise<void> promise;
  // Initialised from promise, so it must stay declared after it.
  std::shared_future<void> open = promise.get_future().share();
  std::thread::id ranOn;  // written by the task; read once its completion has been seen

  ThreadHelper::TaskFunc Task() {
    return [this] {
      ranOn = std::this_thread::get_id();
      // The result is ignored: an unopened gate lets the task return after 10 s, so a failed test
      // cannot hold a worker forever.
      open.wait_for(kBound);
      return true;
    };
  }
  // Call once per gate; a second set_value on the same promise throws std::future_error.
  void Open() { promise.set_value(); }
};

// An engine with the pool on an object, and a frame loop for waiting on workers.
struct Pool {
  // Members initialise in declaration order: the harness is up before the object is created, and
  // the pool component is added to that object.
  EngineHarness harness;
  engine::GameObject* object = engine::GameObject::Create("Helpers");
  ThreadMgr* mgr = object->AddComponent<ThreadMgr>();
  Completions done;

  // Steps 1/60 s frames until `ready` holds; false when the bound passes first.
  bool StepUntil(const std::function<bool()>& ready) {
    const auto until = Clock::now() + kBound;
    // The condition is tested before the first step, so no frame passes if it already holds.
    // Completions are delivered only while frames are stepped, which is why waiting here means
    // stepping.
    while (!ready()) {
      if (Clock::now() > until) return false;
      harness.Engine().Step(kFrame);
      std::this_thread::yield();
    }
    return true;
  }
  bool StepUntilCompleted(size_t count) {
    // At least, not exactly: one frame can deliver several completions.
    return StepUntil([&] { return done.ids.size() >= count; });
  }
  // By default a one-shot task without delay, whose completion is recorded in done. Returns the
  // action id, or -1 when all workers the bound allows are busy.
  int32_t Submit(ThreadHelper::TaskFunc task, float delay = 0, bool loop = false, float loopTimes = 0) {
    return mgr->ThreadFunc(std::move(task), delay, done.Action(), loop, loopTimes);
  }
};

ThreadHelper::TaskFunc Done() {
  return [] { return true; };
}

// ---- the pool's edge cases, one scenario a row --------------------------------------------

void FourthCallWithBoundThreeThenReuse(Pool& p) {
  // With all three gates closed, ids 0 to 2 each hold a worker, so the fourth call has nowhere to
  // go.
  Gate gates[3];
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.Submit(gates[i].Task()), i);
  EXPECT_EQ(p.Submit(Done()), -1) << "three busy workers fill the default bound";

  gates[1].Open();
  ASSERT_TRUE(p.StepUntilCompleted(1));
  // Gates 0 and 2 are still closed, so only id 1 can have completed.
  EXPECT_EQ(p.done.ids, std::vector<int32_t>{1});

  Gate next;
  // Exactly one worker is paused at this point, the one that ran gate 1, so this task has to land
  // on it. The thread ids compared below rely on that.
  EXPECT_EQ(p.Submit(next.Task()), 3) << "the -1 call took no id";
  EXPECT_EQ(p.Submit(Done()), -1);
  next.Open();
  gates[0].Open();
  gates[2].Open();
  // Ids 3, 0 and 2 may finish in any order, so only the number of completions is awaited.
  ASSERT_TRUE(p.StepUntilCompleted(4));
  EXPECT_EQ(next.ranOn, gates[1].ranOn) << "the paused worker was reused";
  EXPECT_NE(gates[0].ranOn, gates[1].ranOn);
}

void IdsCountOnAcrossReusedWorkers(Pool& p) {
  // A single worker makes the thread comparisons at the end exact: each task has to run on the
  // same thread.
  p.mgr->SetMaxThreadCount(1);
  Gate first;
  EXPECT_EQ(p.Submit(first.Task()), 0);
  EXPECT_EQ(p.Submit(Done()), -1);
  // Takes an id without needing a worker, so it succeeds while the pool is full. Ids come from one
  // sequence: 0 for first, none for the refused call, 1 here, then 2 and 3.
  const int32_t other = p.mgr->GetActionIdOfOther(p.done.Action());
  EXPECT_EQ(other, 1);
  first.Open();
  ASSERT_TRUE(p.StepUntilCompleted(1));

  Gate second, third;
  EXPECT_EQ(p.Submit(second.Task()), 2);
  second.Open();
  ASSERT_TRUE(p.StepUntilCompleted(2));
  // Id 1 is queued before the third task is submitted, so it is delivered ahead of id 3 although
  // it was issued before id 2. Hence the order 0, 2, 1, 3.
  p.mgr->EnqueueComplete(other);
  EXPECT_EQ(p.Submit(third.Task()), 3);
  third.Open();
  ASSERT_TRUE(p.StepUntilCompleted(4));
  EXPECT_EQ(p.done.ids, (std::vector<int32_t>{0, 2, 1, 3}));
  EXPECT_EQ(second.ranOn, first.ranOn);
  EXPECT_EQ(third.ranOn, first.ranOn);
}

void FalseFalseTrueCompletesOnceOnTheMainThread(Pool& p) {
  std::atomic<int> calls{0};
  int callsAtCompletion = 0;
  auto record = p.done.Action();
  // A task that returns false is called again. The counter gives 1, 2, 3, so the results are
  // false, false, true and the third call ends it.
  const int32_t id = p.mgr->ThreadFunc([&] { return ++calls == 3; }, 0,
                                       [&, record](int32_t done) {
                                         // Captures how many calls had been made when the
                                         // completion ran; a completion after the first false
                                         // would store 1.
                                         callsAtCompletion = calls;
                                         record(done);
                                       },
                                       false, 0);
  ASSERT_TRUE(p.StepUntilCompleted(1));
  // Ten further frames give a second completion or a fourth call the chance to show up before the
  // counts are checked.
  p.harness.StepFrames(10, kFrame);
  EXPECT_EQ(p.done.ids, std::vector<int32_t>{id});
  EXPECT_EQ(callsAtCompletion, 3) << "the completion ran before the third call";
  EXPECT_EQ(calls, 3);
}

void DelayedOneShotWaitsItsDelay(Pool& p) {
  // Written by the worker and read here only after the completion has been seen.
  Clock::time_point ranAt;
  const auto submitted = Clock::now();
  p.Submit([&] { ranAt = Clock::now(); return true; }, 0.2f);
  ASSERT_TRUE(p.StepUntilCompleted(1));
  EXPECT_GE(Millis(ranAt - submitted), 200ms);
}

void LoopPauseDoesNotDelayAOneShot(Pool& p) {
  // A 100 s loop pause on a one-shot task: it completes well within the bound.
  p.Submit(Done(), 0, false, 100.0f);
  EXPECT_TRUE(p.StepUntilCompleted(1));
}

void LoopingTaskRunsOnAndNeverCompletes(Pool& p) {
  p.mgr->SetMaxThreadCount(1);
  // The worker appends to runs while the main thread reads it, so both sides take this lock.
  std::mutex m;
  std::vector<Clock::time_point> runs;
  p.Submit(
      [&] {
        std::lock_guard<std::mutex> g(m);
        runs.push_back(Clock::now());
        return true;
      },
      0, true, 0.05f);
  ASSERT_TRUE(p.StepUntil([&] {
    std::lock_guard<std::mutex> g(m);
    return runs.size() >= 3;
  }));
  std::lock_guard<std::mutex> g(m);
  // Measured from start to start, so the gap covers the 0.05 s pause plus the run itself.
  EXPECT_GE(Millis(runs[1] - runs[0]), 50ms);
  EXPECT_GE(Millis(runs[2] - runs[1]), 50ms);
  // The task has returned true at least three times by now; for a looping task that does not count
  // as completion.
  EXPECT_TRUE(p.done.ids.empty());
  EXPECT_EQ(p.Submit(Done()), -1) << "the looping worker never becomes free";
}

void RaisedBoundTakesMoreWorkers(Pool& p) {
  p.mgr->SetMaxThreadCount(4);
  Gate gates[4];
  // One more than the default bound of three: ids 0 to 3 all get a worker and the fifth call is
  // refused.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.Submit(gates[i].Task()), i);
  EXPECT_EQ(p.Submit(Done()), -1);
  for (auto& g : gates) g.Open();
  ASSERT_TRUE(p.StepUntilCompleted(4));
}

// One row of the table: the name becomes the test's suffix, so it must be unique and made of
// letters and digits.
struct PoolCase {
  const char* name;
  void (*run)(Pool&);
};

class ThreadMgrCases : public ::testing::TestWithParam<PoolCase> {};

// Each scenario gets a fresh pool, so ids start at 0 and the bound is back at its default. A
// failed ASSERT leaves only the scenario function; the checks after it still run.
TEST_P(ThreadMgrCases, Run) {
  Pool pool;
  GetParam().run(pool);
  EXPECT_FALSE(pool.done.offMainThread);
  // Each id at most once.
  std::vector<int32_t> ids = pool.done.ids;
  // Sorting puts equal ids side by side for adjacent_find: 0, 2, 1, 3 becomes 0, 1, 2, 3 and no
  // neighbours match.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

INSTANTIATE_TEST_SUITE_P(Pool, ThreadMgrCases,
                         ::testing::Values(PoolCase{"FourthCallWithBoundThreeThenReuse", FourthCallWithBoundThreeThenReuse},
                                           PoolCase{"IdsCountOnAcrossReusedWorkers", IdsCountOnAcrossReusedWorkers},
                                           PoolCase{"FalseFalseTrueCompletesOnceOnTheMainThread", FalseFalseTrueCompletesOnceOnTheMainThread},
                                           PoolCase{"DelayedOneShotWaitsItsDelay", DelayedOneShotWaitsItsDelay},
                                           PoolCase{"LoopPauseDoesNotDelayAOneShot", LoopPauseDoesNotDelayAOneShot},
                                           PoolCase{"LoopingTaskRunsOnAndNeverCompletes", LoopingTaskRunsOnAndNeverCompletes},
                                           PoolCase{"RaisedBoundTakesMoreWorkers", RaisedBoundTakesMoreWorkers}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- completion delivery, frame by frame -------------------------------------------------

TEST(ThreadMgr, EnqueueCompleteRunsTheActionInTheNextFrameOnlyOnce) {
  Pool p;
  const int32_t id = p.mgr->GetActionIdOfOther(p.done.Action());
  p.mgr->EnqueueComplete(id);
  // Queued twice before the frame, yet the action may run only once.
  p.mgr->EnqueueComplete(id);
  p.mgr->EnqueueComplete(4711);  // no such id: ignored
  EXPECT_TRUE(p.done.ids.empty()) << "nothing runs before the frame";
  p.harness.Engine().Step(kFrame);
  EXPECT_EQ(p.done.ids, std::vector<int32_t>{id});
  EXPECT_EQ(p.done.frames, std::vector<int64_t>{1});
  // The id has completed by now, so queuing it again must have no effect in the next two frames.
  p.mgr->EnqueueComplete(id);
  p.harness.StepFrames(2, kFrame);
  EXPECT_EQ(p.done.ids, std::vector<int32_t>{id});

  // From another thread: delivered in the first frame after it was queued.
  const int32_t fromWorker = p.mgr->GetActionIdOfOther(p.done.Action());
  // The join ensures that the id is queued before the next step, which makes the delivery frame
  // exact.
  std::thread([&] { p.mgr->EnqueueComplete(fromWorker); }).join();
  p.harness.Engine().Step(kFrame);
  EXPECT_EQ(p.done.ids, (std::vector<int32_t>{id, fromWorker}));
  // Frame 1 delivered the first id and StepFrames used frames 2 and 3, so this delivery falls in
  // frame 4.
  EXPECT_EQ(p.done.frames.back(), 4);
}

TEST(ThreadMgr, AFailingCompletionKeepsTheIdsQueuedBehindIt) {
  Pool p;
  LogRecorder log;
  int failures = 0;
  // Registered and queued first, so the throw happens with a and b still waiting behind it.
  const int32_t bad = p.mgr->GetActionIdOfOther([&](int32_t) {
    ++failures;
    throw std::runtime_error("completion broke");
  });
  const int32_t a = p.mgr->GetActionIdOfOther(p.done.Action());
  const int32_t b = p.mgr->GetActionIdOfOther(p.done.Action());
  for (int32_t id : {bad, a, b}) p.mgr->EnqueueComplete(id);

  p.harness.Engine().Step(kFrame);
  EXPECT_EQ(failures, 1);
  // The throw ends delivery for this frame; a and b stay queued and both arrive in frame 2.
  EXPECT_TRUE(p.done.ids.empty());
  EXPECT_EQ(log.Count(engine::LogType::Error, "completion broke"), 1);
  // The error names the object that Pool created for the component.
  EXPECT_TRUE(log.Contains("\"Helpers\""));

  p.mgr->EnqueueComplete(bad);  // completed already: not run again
  p.harness.Engine().Step(kFrame);
  EXPECT_EQ(p.done.ids, (std::vector<int32_t>{a, b}));
  EXPECT_EQ(p.done.frames, (std::vector<int64_t>{2, 2}));
  EXPECT_EQ(failures, 1);
}

TEST(ThreadMgr, DestructionStopsWorkersWithoutWaitingForTheirTasks) {
  Pool p;
  EXPECT_EQ(ThreadMgr::Instance(), p.mgr);
  std::atomic<bool> returned{false};
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  auto letGo = std::make_shared<std::promise<void>>();
  std::future<void> taskReleased = letGo->get_future();
  // A shared_ptr built from nullptr with a deleter still runs that deleter when its last copy
  // goes. The task holds a copy, so taskReleased becomes ready once the pool has dropped the task.
  std::shared_ptr<void> token(nullptr, [letGo](void*) { letGo->set_value(); });
  std::atomic<bool> entered{false};
  p.Submit([&, open, token] {
    entered = true;
    open.wait_for(kBound);
    returned = true;
    return true;
  });
  // Drops the test's own copy; from here only the task keeps the token alive.
  token.reset();
  // The task must be inside its wait before the object is destroyed, otherwise nothing would be
  // running to wait for.
  ASSERT_TRUE(p.StepUntil([&] { return entered.load(); }));

  engine::GameObject::DestroyImmediate(p.object);
  // Had destruction joined the worker, the task would have sat out its 10 s wait and set this
  // flag.
  EXPECT_FALSE(returned) << "destruction waited for the running task";
  EXPECT_EQ(ThreadMgr::Instance(), nullptr);
  gate.set_value();
  // The task refers to locals of this test, so the test waits until the task has been released
  // before going on.
  ASSERT_EQ(taskReleased.wait_for(kBound), std::future_status::ready);
  // The task returned true after the pool was gone; two frames show that no completion follows.
  p.harness.StepFrames(2, kFrame);
  EXPECT_TRUE(p.done.ids.empty());
}

// ---- stress: 8 threads submit, the main thread steps frames --------------------------------

TEST(ThreadMgr, EightSubmittersLoseNoCompletion) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 10'000;
  Pool p;
  std::vector<int> seen;  // per id; main thread only
  bool offMain = false;
  size_t delivered = 0;
  const auto mainId = std::this_thread::get_id();
  ThreadMgr::CompleteAction count = [&](int32_t id) {
    if (std::this_thread::get_id() != mainId) offMain = true;
    // Grows with 1024 spare slots to avoid a resize per id: id 0 gives 1024 slots, id 1024 gives
    // 2048.
    if (static_cast<size_t>(id) >= seen.size()) seen.resize(static_cast<size_t>(id) + 1024, 0);
    ++seen[static_cast<size_t>(id)];
    ++delivered;
  };

  std::atomic<int64_t> taskRuns{0};
  // One list per submitter, so the threads append without a lock; the main thread reads them after
  // the joins.
  std::vector<std::vector<int32_t>> issued(kThreads);
  std::vector<std::thread> submitters;
  for (int t = 0; t < kThreads; ++t) {
    submitters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // A refused call returns -1 and takes no id, so the submitter yields and tries again. The
        // ids therefore stay free of gaps.
        int32_t id;
        while ((id = p.mgr->ThreadFunc([&] { ++taskRuns; return true; }, 0, count, false, 0)) == -1) std::this_thread::yield();
        issued[t].push_back(id);
        const int32_t other = p.mgr->GetActionIdOfOther(count);
        p.mgr->EnqueueComplete(other);
        issued[t].push_back(other);
      }
    });
  }
  // Each round issues two ids, one for a task and one for an outside action: 8 * 10,000 * 2 =
  // 160,000.
  constexpr size_t kTotal = size_t{kThreads} * kPerThread * 2;
  const auto until = Clock::now() + 100s;
  while (delivered < kTotal && Clock::now() < until) p.harness.Engine().Step(kFrame);
  for (auto& s : submitters) s.join();
  // Gives any surplus delivery time to arrive; it would push delivered above the total.
  p.harness.StepFrames(3, kFrame);

  ASSERT_EQ(delivered, kTotal);
  EXPECT_FALSE(offMain);
  EXPECT_EQ(taskRuns.load(), int64_t{kThreads} * kPerThread);
  // 160,000 ids, all different and all below 160,000, mean that each value was issued exactly
  // once.
  std::vector<bool> wasIssued(kTotal, false);
  for (const auto& list : issued) {
    for (int32_t id : list) {
      ASSERT_GE(id, 0);
      ASSERT_LT(static_cast<size_t>(id), kTotal);
      EXPECT_FALSE(wasIssued[static_cast<size_t>(id)]) << "id " << id << " issued twice";
      wasIssued[static_cast<size_t>(id)] = true;
    }
  }
  for (size_t id = 0; id < kTotal; ++id) ASSERT_EQ(seen[id], 1) << "id " << id;
}

}  // namespace

// A component that runs before the pool and, in one chosen frame, hands the pool a task and
// waits (bounded) until the worker has reported it, so the task is done before the pool's
// Update of that frame.
struct EarlySubmitter : engine::Behaviour {
  // Ten below the pool's order, so this Update comes before the pool's in the same frame.
  static constexpr int kExecutionOrder = ThreadMgr::kExecutionOrder - 10;
  ThreadMgr* mgr = nullptr;
  Completions* done = nullptr;
  int64_t atFrame = -1;
  // Neither a valid id nor the -1 of a refused call, so it shows that Update never reached its
  // frame.
  int32_t id = -2;
  bool reported = false;
  void Update() override {
    if (engine::Time::FrameCount() != atFrame) return;
    id = mgr->ThreadFunc(Done(), 0.0f, done->Action(), false, 0.0f);
    const auto until = Clock::now() + kBound;
    while (mgr->PendingTasks() > 0 && Clock::now() < until) std::this_thread::yield();
    // Tells a finished task from a wait that ran out, since the loop ends in both cases.
    reported = mgr->PendingTasks() == 0;
  }
};

// However fast the worker is, a task handed over in a frame completes in the next one: a
// stepped run then repeats frame for frame whether the task beat the pool's Update or not.
TEST(ThreadMgr, ATaskDoneBeforeThePoolsUpdateOfItsFrameCompletesInTheNextFrame) {
  Pool p;
  auto* early = p.object->AddComponent<EarlySubmitter>();
  // The fields are filled before the first step, because Update uses both pointers once its frame
  // comes.
  early->mgr = p.mgr;
  early->done = &p.done;
  early->atFrame = 3;
  // The third step submits the task and then runs the pool's Update, with the task already
  // finished. Delivery must still wait for frame 4.
  p.harness.StepFrames(3, kFrame);
  ASSERT_GE(early->id, 0);
  ASSERT_TRUE(early->reported) << "the worker did not finish within the bound";
  EXPECT_TRUE(p.done.ids.empty()) << "delivered in the frame that handed it over";
  p.harness.Engine().Step(kFrame);
  EXPECT_EQ(p.done.ids, std::vector<int32_t>{early->id});
  EXPECT_EQ(p.done.frames, std::vector<int64_t>{4});
}
