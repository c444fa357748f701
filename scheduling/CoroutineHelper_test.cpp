// The main-thread helper, driven by exact engine frames: named delay functions and their
// pass order, routines, the command channels, LoadBytes and its set-up of the worker pool.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "scheduling/CoroutineHelper.h"
#include "scheduling/ThreadMgr.h"

using Common::CoroutineHelper;
using Common::ThreadMgr;
using engine::Time;
using tavrel::test::EngineHarness;
using tavrel::test::LogRecorder;

namespace {

// 1/60 has no exact binary form, so the counted float time is rounded at each step. The frame
// numbers expected at this rate depend on whether the sum falls just below or just on the delay.
constexpr double k60Fps = 1.0 / 60;
// An eighth of a second is exact in binary, so counted time adds up without rounding.
constexpr double kEighth = 0.125;

using Frames = std::vector<int64_t>;

// A running engine with one helper on its object, built anew in each test that uses it. The
// harness is declared first because members are built in order and the object and its component
// are created after it.
struct Helper {
  EngineHarness harness;
  engine::GameObject* object = engine::GameObject::Create("Helpers");
  CoroutineHelper* helper = object->AddComponent<CoroutineHelper>();

  void Step(int frames, double seconds = kEighth) { harness.StepFrames(frames, seconds); }
  // Reads the record without checking that there is one, so the name must have been armed before,
  // running or not.
  bool Running(const std::string& name) const { return helper->FindDelayFunc(name)->isRunning; }
};

// An action that notes the frame it runs in.
CoroutineHelper::Action Mark(Frames& frames) {
  // Holds the vector by reference, so the vector must live as long as frames are stepped with this
  // action armed.
  return [&frames] { frames.push_back(Time::FrameCount()); };
}

}  // namespace

// The queue and the event are static and outlive any one helper. The test leaves a command and a
// listener behind first, to show that creating a helper empties both, and that destroying its
// object clears both instances within the call.
TEST(CoroutineHelper, BecomesInstanceAndCreatesThePoolOnItsObject) {
  EngineHarness harness;
  CoroutineHelper::ScriptToHostQueue.push("left from an earlier helper");
  CoroutineHelper::ScriptToHostQueueEvent.AddListener([](const std::string&) {});

  engine::GameObject* object = engine::GameObject::Create("Helpers");
  CoroutineHelper* helper = object->AddComponent<CoroutineHelper>();
  EXPECT_EQ(CoroutineHelper::Instance(), helper);
  ThreadMgr* pool = object->GetComponent<ThreadMgr>();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(ThreadMgr::Instance(), pool) << "the pool sets itself up at once";
  EXPECT_TRUE(CoroutineHelper::ScriptToHostQueue.empty());
  EXPECT_EQ(CoroutineHelper::ScriptToHostQueueEvent.ListenerCount(), 0u);

  engine::GameObject::DestroyImmediate(object);
  EXPECT_EQ(CoroutineHelper::Instance(), nullptr);
  EXPECT_EQ(ThreadMgr::Instance(), nullptr);
}

// ---- named delay functions ----------------------------------------------------------------

struct DelayCase {
  const char* name;
  bool isLoop;
  float time;
  // Factor on the frame's time before it is counted; at 0 the delay stays armed and never comes
  // due.
  float timeScale;
  int frames;
  // Numbers of the frames in which the action ran, with the first stepped frame as 1.
  Frames expected;
  // False once a one-shot has fired; true for a loop, and for a one-shot that is still counting.
  bool runningAfter;
};

class CoroutineHelperDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P(CoroutineHelperDelay, FiresInTheExpectedFramesAt60Fps) {
  const DelayCase& c = GetParam();
  Helper h;
  Time::SetTimeScale(c.timeScale);
  Frames fired;
  h.helper->StartDelayFunc("d", c.isLoop, c.time, Mark(fired));
  h.Step(c.frames, k60Fps);
  EXPECT_EQ(fired, c.expected);
  EXPECT_EQ(h.Running("d"), c.runningAfter);
}

// The time is checked before the frame's share is added, so a delay of 0 fires in frame 1, and any
// longer one fires in the frame after its count is reached. For the half-second loop, frames 1 to
// 30 count and 31 fires, then 32 to 61 count and 62 fires. The case name becomes part of the test
// name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoroutineHelperDelay,
    ::testing::Values(
        // Sixty frames of 1/60 s add up to just under 1.0 in float: the 61st frame counts too.
        DelayCase{"OneShotOneSecond", false, 1.0f, 1, 120, {62}, false},
        // Thirty frames reach 0.5; the firing frame adds nothing, so the period is 31 frames.
        DelayCase{"LoopHalfSecond", true, 0.5f, 1, 160, {31, 62, 93, 124, 155}, true},
        DelayCase{"OneShotNoDelay", false, 0.0f, 1, 5, {1}, false},
        DelayCase{"LoopNoDelay", true, 0.0f, 1, 4, {1, 2, 3, 4}, true},
        // In the background (time scale 0) nothing is counted.
        DelayCase{"FrozenWhileTimeScaleIsZero", false, 0.1f, 0, 120, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoroutineHelper, ReArmingFromInsideTheActionUsesTheNewValues) {
  Helper h;
  Frames oneShot, looping;
  // Re-armed as a one-shot: the check after the action reads the new values and stops it.
  std::function<void()> again = [&] {
    oneShot.push_back(Time::FrameCount());
    // Runs inside the action of the same name. The fresh arming does not survive the check that
    // follows the action: the record is again a one-shot and is stopped, so frame 3 stays the only
    // entry.
    h.helper->StartDelayFunc("once", false, 0.25f, again);
  };
  h.helper->StartDelayFunc("once", false, 0.25f, again);
  // Re-armed as a loop: it goes on.
  h.helper->StartDelayFunc("loop", false, 0.25f, [&] {
    looping.push_back(Time::FrameCount());
    // Replaces the action that is running now, so this body notes frame 3 only. The new action
    // notes the rest: the count starts over from 0, frames 4 and 5 bring it to 0.25, frame 6
    // fires, and likewise frame 9.
    h.helper->StartDelayFunc("loop", true, 0.25f, Mark(looping));
  });
  h.Step(9);
  EXPECT_EQ(oneShot, Frames{3});
  EXPECT_FALSE(h.Running("once"));
  EXPECT_EQ(looping, (Frames{3, 6, 9}));
}

TEST(CoroutineHelper, NamesArmedDuringAPassAreVisitedInThatPass) {
  Helper h;
  Frames first, second, earlier;
  // Armed first, so its place lies before "first" in every pass. Its delay of 1 second is far from
  // reached by frame 3, so an entry in the list can come only from the later re-arming.
  h.helper->StartDelayFunc("earlier", true, 1.0f, Mark(earlier));
  h.helper->StartDelayFunc("first", false, 0.25f, [&] {
    first.push_back(Time::FrameCount());
    h.helper->StartDelayFunc("second", false, 0.0f, Mark(second));
    h.helper->StartDelayFunc("earlier", false, 0.0f, Mark(earlier));  // visited already
  });
  h.Step(4);
  EXPECT_EQ(first, Frames{3});
  EXPECT_EQ(second, Frames{3}) << "appended during the pass, visited in it";
  EXPECT_EQ(earlier, Frames{4}) << "re-armed behind the pass, fires in the next frame";
}

TEST(CoroutineHelper, ArmingACountingNameRestartsItWithTheNewDelayAndAction) {
  Helper h;
  Frames oldAction, newAction;
  h.helper->StartDelayFunc("x", false, 0.5f, Mark(oldAction));
  h.Step(2);  // 0.25 s counted
  // The count goes back to 0: frames 3 and 4 add up to 0.25 and frame 5 fires. Had the 0.25
  // already counted been kept, the new action would have fired in frame 3.
  h.helper->StartDelayFunc("x", false, 0.25f, Mark(newAction));
  h.Step(6);
  EXPECT_TRUE(oldAction.empty());
  EXPECT_EQ(newAction, Frames{5});
}

TEST(CoroutineHelper, StoppedNamesKeepTheirPlaceAndUnknownNamesAreIgnored) {
  Helper h;
  std::vector<std::string> order;
  h.helper->StopDelayFunc("never armed");
  // Stopping an unknown name must not create a record for it either.
  EXPECT_FALSE(h.helper->FindDelayFunc("never armed"));

  h.helper->StartDelayFunc("a", false, 0.0f, [&] { order.push_back("a"); });
  h.helper->StartDelayFunc("b", false, 0.0f, [&] { order.push_back("b"); });
  h.helper->StopDelayFunc("a");
  // A second stop of the same name changes nothing. The record stays findable under its name, with
  // its action dropped and its count at 0.
  h.helper->StopDelayFunc("a");
  const auto a = h.helper->FindDelayFunc("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name, "a");
  EXPECT_FALSE(a->isRunning);
  EXPECT_FALSE(a->ac);
  EXPECT_EQ(a->curTimes, 0.0f);
  h.Step(1);
  EXPECT_EQ(order, std::vector<std::string>{"b"});

  // Both names are armed again in reverse order, yet "a" runs first, because a place is given at
  // the first arming and kept through a stop.
  h.helper->StartDelayFunc("b", false, 0.0f, [&] { order.push_back("b"); });
  h.helper->StartDelayFunc("a", false, 0.0f, [&] { order.push_back("a"); });
  h.Step(1);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "b"})) << "a keeps its first place";
}

TEST(CoroutineHelper, AFailingActionEndsThatFramesPassOnly) {
  Helper h;
  LogRecorder log;
  Frames boom, after;
  h.helper->StartDelayFunc("boom", false, 0.0f, [&] {
    boom.push_back(Time::FrameCount());
    // Only the first run throws. The second one, in frame 2, completes, so the one-shot is stopped
    // as usual and the pass goes on to "after"; frame 3 then runs neither.
    if (boom.size() == 1) throw std::runtime_error("action broke");
  });
  h.helper->StartDelayFunc("after", false, 0.0f, Mark(after));
  h.Step(3);
  EXPECT_EQ(boom, (Frames{1, 2})) << "neither reset nor stopped by the failure";
  EXPECT_EQ(after, Frames{2}) << "not visited in the failing frame";
  EXPECT_EQ(log.Count(engine::LogType::Error, "action broke"), 1);
  EXPECT_TRUE(log.Contains("\"Helpers\""));
}

// ---- routines ------------------------------------------------------------------------------

TEST(CoroutineHelper, RoutinesRunOnTheHelperAndStopWithoutTouchingNamedDelays) {
  Helper h;
  Frames delayed, nextFrame, named;
  // A routine comes due in the frame in which its wait is reached: two frames of 0.125 make 0.25,
  // so it runs in frame 2. A named delay of the same length would fire one frame later.
  h.helper->DoCoroutine(CoroutineHelper::DelayFunc(0.25f, Mark(delayed)));
  h.helper->AsyncFunc(Mark(nextFrame));
  // A null action is allowed: the routine just waits. Four frames make 0.5, so the handle reports
  // done after the fourth.
  engine::Coroutine handle = h.helper->DoCoroutine2(CoroutineHelper::DelayFunc(0.5f, nullptr));
  h.Step(4);
  EXPECT_EQ(delayed, Frames{2});
  EXPECT_EQ(nextFrame, Frames{1});
  EXPECT_TRUE(handle.IsDone());

  delayed.clear();
  nextFrame.clear();
  h.helper->DoCoroutine(CoroutineHelper::DelayFunc(0.25f, Mark(delayed)));
  h.helper->AsyncFunc(Mark(nextFrame));
  // Armed after frame 4 and left alone by the stop below: frames 5 and 6 count to 0.25 and frame 7
  // fires.
  h.helper->StartDelayFunc("n", false, 0.25f, Mark(named));
  h.helper->StopAllDelayFunc();
  h.Step(4);
  EXPECT_TRUE(delayed.empty());
  EXPECT_TRUE(nextFrame.empty());
  EXPECT_EQ(named, Frames{7});
}

TEST(CoroutineHelper, AFailureToStartIsLoggedByDoCoroutineAndThrownByDoCoroutine2) {
  Helper h;
  LogRecorder log;
  // An empty routine cannot be started, which gives both methods the same failure: the first turns
  // it into a plain log line, the second lets the exception through.
  h.helper->DoCoroutine(engine::Routine{});
  EXPECT_EQ(log.Count(engine::LogType::Log, "empty"), 1);
  EXPECT_THROW(h.helper->DoCoroutine2(engine::Routine{}), std::invalid_argument);
}

// ---- commands ------------------------------------------------------------------------------

TEST(CoroutineHelper, DeliversOneQueuedCommandPerFrameOldestFirst) {
  Helper h;
  std::vector<std::string> seen;
  // Each entry carries the frame number, so one comparison checks both the order and the
  // one-a-frame pace. The fourth frame finds the queue empty and adds nothing.
  CoroutineHelper::ScriptToHostQueueEvent.AddListener([&](const std::string& c) { seen.push_back(c + "@" + std::to_string(Time::FrameCount())); });
  for (const char* c : {"one", "two", "three"}) CoroutineHelper::ScriptToHostQueue.push(c);
  h.Step(4);
  EXPECT_EQ(seen, (std::vector<std::string>{"one@1", "two@2", "three@3"}));
}

TEST(CoroutineHelper, AFailingListenerEndsThatFramesCallAndTheCommandIsGone) {
  Helper h;
  LogRecorder log;
  std::vector<std::string> seen;
  Frames ticks;
  CoroutineHelper::ScriptToHostQueueEvent.AddListener([&](const std::string& c) {
    seen.push_back(c);
    if (c == "bad") throw std::runtime_error("listener broke");
  });
  // A loop without delay would fire in every frame, so its missing frame 1 shows that the failing
  // listener ended the update before the delay pass.
  h.helper->StartDelayFunc("tick", true, 0.0f, Mark(ticks));
  // The command leaves the queue before its listeners run, so the failure does not bring it back:
  // frame 2 delivers "next".
  CoroutineHelper::ScriptToHostQueue.push("bad");
  CoroutineHelper::ScriptToHostQueue.push("next");
  h.Step(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"bad", "next"}));
  EXPECT_EQ(ticks, Frames{2}) << "the delay pass of the failing frame did not run";
  EXPECT_EQ(log.Count(engine::LogType::Error, "listener broke"), 1);
}

TEST(CoroutineHelper, SendsHostCommandsThroughTheHookOnceSet) {
  Helper h;
  std::vector<std::string> seen;
  // With no hook set the command is dropped, not kept for later; it does not turn up once the hook
  // is there.
  h.helper->SendHostToScriptCmd("before the hook");
  h.helper->SetHandleCMD([&](const std::string& m) { seen.push_back(m); });
  h.helper->SendHostToScriptCmd("Pause");
  h.helper->_handleCMD = [&](const std::string& m) { seen.push_back("direct " + m); };
  h.helper->SendHostToScriptCmd("Resume");
  EXPECT_EQ(seen, (std::vector<std::string>{"Pause", "direct Resume"}));
}

// ---- LoadBytes -----------------------------------------------------------------------------

TEST(CoroutineHelper, LoadBytesHandsOverTheBodyInTheNextFrame) {
  Helper h;
  // The length is given because the content starts with a zero byte; without it the string would
  // end there and be empty. The bytes are 0, 1, the three letters and 255, six in all.
  const std::string content("\x00\x01zip\xff", 6);
  const auto path = h.harness.Persistent().Write("Android/Data/1003/10031", content);
  std::vector<uint8_t> body;
  int64_t frame = -1;
  h.helper->LoadBytes("file://" + path.string(), [&](const std::vector<uint8_t>& bytes) {
    body = bytes;
    frame = Time::FrameCount();
  });
  EXPECT_EQ(frame, -1) << "never in the frame it was asked for";
  h.Step(2);
  EXPECT_EQ(frame, 1);
  EXPECT_EQ(std::string(body.begin(), body.end()), content);
}

TEST(CoroutineHelper, LoadBytesLogsAFailedRequestAsAWarningOnly) {
  Helper h;
  LogRecorder log;
  int calls = 0;
  const std::string missing = h.harness.Persistent().Str() + "/Android/missing.bin";
  h.helper->LoadBytes("file://" + missing, [&](const std::vector<uint8_t>&) { ++calls; });
  // Fails for its scheme rather than for a missing file, and must end the same way: one warning,
  // no error and no call.
  h.helper->LoadBytes("gopher://old/thing", [&](const std::vector<uint8_t>&) { ++calls; });
  h.Step(2);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(log.Count(engine::LogType::Warning, missing), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "unsupported URL scheme"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

namespace {

// A downloader that notes the batches it is handed and whether it is still alive.
struct NotingDownloader : Common::BatchDownloader {
  struct Batch {
    std::string key;
    std::vector<std::string> src, des;
    int32_t threadCount = 0, mode = -1;
  };
  // Both pointers lead to variables of the test, which can still be read after the helper has
  // destroyed the downloader.
  std::vector<Batch>* batches;
  bool* alive;
  NotingDownloader(std::vector<Batch>* b, bool* a) : batches(b), alive(a) { *alive = true; }
  ~NotingDownloader() override { *alive = false; }
  bool AddBatch(const std::string& key, std::vector<std::string> srcPath, std::vector<std::string> desPath, BatchProgressAction progressAC,
                std::function<void()> completeAC, int32_t threadCount, int32_t mode) override {
    // Noted batches are never removed, so a key is refused from its second use on, even though its
    // batch has already completed.
    for (const Batch& b : *batches)
      if (b.key == key) return false;
    batches->push_back({key, std::move(srcPath), std::move(desPath), threadCount, mode});
    // Both actions run before AddBatch returns, so the test needs no frames. The URL is read from
    // the stored batch because srcPath has been moved from by now; the batch must hold at least
    // one URL when a progress action is given.
    if (progressAC) progressAC(1.0f, batches->back().src.front());
    if (completeAC) completeAC();
    return true;
  }
};

}  // namespace

TEST(CoroutineHelper, DownLoadResHandsBatchesToTheDownloaderItWasGivenAndOwnsIt) {
  std::vector<NotingDownloader::Batch> batches;
  bool alive = false;
  float progress = 0;
  int completions = 0;
  {
    Helper h;
    h.helper->SetDownloader(std::make_unique<NotingDownloader>(&batches, &alive));
    EXPECT_TRUE(h.helper->DownLoadRes(
        "k", {"http://a/1"}, {"/tmp/1"}, [&](float f, const std::string&) { progress = f; }, [&] { ++completions; }));
    EXPECT_FALSE(h.helper->DownLoadRes("k", {"http://a/2"}, {"/tmp/2"}, nullptr, nullptr)) << "the downloader's refusal reaches the caller";
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].src, std::vector<std::string>{"http://a/1"});
    EXPECT_EQ(batches[0].des, std::vector<std::string>{"/tmp/1"});
    EXPECT_EQ(batches[0].threadCount, 10);
    EXPECT_EQ(batches[0].mode, 1);
    EXPECT_EQ(progress, 1.0f);
    EXPECT_EQ(completions, 1);
    // Destroyed by hand inside the block, so that the check below ties the downloader's end to the
    // helper and not to the harness being torn down.
    engine::GameObject::DestroyImmediate(h.object);
    EXPECT_FALSE(alive) << "the helper drops its downloader when it goes";
  }
}

TEST(CoroutineHelper, DownLoadResWithoutADownloaderIsRefusedWithAnError) {
  Helper h;
  LogRecorder log;
  // The refusal comes back as false without an exception, and the one error line also names the
  // key of the batch.
  EXPECT_FALSE(h.helper->DownLoadRes("lonely", {"http://a/1"}, {"/tmp/1"}, nullptr, nullptr));
  EXPECT_EQ(log.Count(engine::LogType::Error, "no bulk downloader"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "lonely"), 1);
}
