// Routines written in C#: stepped by the engine's frames through the iterator adaptor, with
// the same wake-up frames as the engine's own waits, nesting, failures and missing methods.
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/script/CoroutineAdapter.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptError.h"

using namespace engine;
using namespace tavrel::test;

namespace {

// Adds nothing to Behaviour; it only gives the routines an owner that can be destroyed.
struct Host : Behaviour {};

class CoroutineAdapterTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked again
    // here.
    if (IsSkipped()) return;
    domain = std::make_unique<ScriptDomain>("layer");
    LoadLayer(*domain, "TestLayers/HasRoutine.dll");
    entry = domain->FindClass("HotFixDomain.HFHotFixMgr");
    layer = entry.New();
    harness = std::make_unique<EngineHarness>();
    host = GameObject::Create("Host")->AddComponent<Host>();
  }
  void TearDown() override {
    // The engine goes first, while the domain that the routines' iterators belong to is still
    // there.
    harness.reset();
    ScriptTest::TearDown();
  }
  ScriptObject Iterator(const char* method) const { return entry.FindMethod(method, 0).Call<ScriptObject>(layer); }
  // The count is kept by the scripted layer, so it shows how far a routine has come without asking
  // the adaptor.
  int Steps() const { return layer.Field<int32_t>("Steps"); }

  // Members are destroyed in reverse order, so layer and entry go before the domain they come
  // from.
  std::unique_ptr<ScriptDomain> domain;
  ScriptClass entry;
  ScriptObject layer;
  std::unique_ptr<EngineHarness> harness;
  Host* host = nullptr;
};

TEST_F(CoroutineAdapterTest, YieldingNullThreeTimesRunsOverThreeFrames) {
  const Coroutine routine = host->StartCoroutine(CoroutineAdapter::Run(Iterator("ThreeFrames")));
  EXPECT_EQ(Steps(), 1);  // at once, up to the first yield
  // Steps is 1 after the start and 2, 3 and 4 after the three frames. In the third frame the
  // iterator also ends, so the routine is done without a fourth.
  for (int frame = 1; frame <= 3; ++frame) {
    EXPECT_FALSE(routine.IsDone());
    harness->Engine().Step(1.0 / 60);
    EXPECT_EQ(Steps(), frame + 1) << "frame " << frame;
  }
  EXPECT_TRUE(routine.IsDone());
  // Further frames must not step a finished iterator again.
  harness->StepFrames(2, 1.0 / 60);
  EXPECT_EQ(Steps(), 4);
}

// Awaits the engine's own wait of the given kind and then sets woke. It serves as the clock that
// the scripted wait is compared with. The flag is held by reference, so it must outlive the
// routine.
Routine NativeWait(bool& woke, WaitKind kind, double seconds) {
  switch (kind) {
    case WaitKind::Seconds: co_await WaitForSeconds(seconds); break;
    case WaitKind::RealSeconds: co_await WaitForRealSeconds(seconds); break;
    default: co_await EndOfFrame{}; break;
  }
  woke = true;
}

TEST_F(CoroutineAdapterTest, TimedWaitsWakeInTheSameFrameAsTheEnginesOwn) {
  struct Case {
    const char* method;
    WaitKind kind;
    float seconds;
  };
  const Case cases[] = {
      {"WaitsSeconds", WaitKind::Seconds, 0.5f},
      {"WaitsRealSeconds", WaitKind::RealSeconds, 0.3f},
      {"WaitsEndOfFrame", WaitKind::EndOfFrame, 0},
  };
  // At half speed 0.5 scaled seconds take one unscaled second, while 0.3 unscaled seconds stay
  // 0.3, so a wait on the wrong clock would wake in another frame.
  Time::SetTimeScale(0.5f);  // scaled and unscaled time apart
  for (const Case& c : cases) {
    // The end-of-frame method takes no argument; the other two take the seconds, and the lookup
    // needs the exact parameter count.
    const ScriptMethod make = entry.FindMethod(c.method, c.kind == WaitKind::EndOfFrame ? 0 : 1);
    const ScriptObject iterator =
        c.kind == WaitKind::EndOfFrame ? make.Call<ScriptObject>(layer) : make.Call<ScriptObject>(layer, c.seconds);
    bool nativeWoke = false;
    host->StartCoroutine(CoroutineAdapter::Run(iterator));
    // Both routines start before the next step, so their waits begin at the same time.
    host->StartCoroutine(NativeWait(nativeWoke, c.kind, c.seconds));
    int frames = 0;
    // The bound of 200 frames makes a wait that never ends fail the test and not hang it.
    while (!nativeWoke && frames < 200) {
      // One case ends at 2 and the next expects 1 here, so the scripted methods have to set Steps
      // afresh and not add to it.
      EXPECT_EQ(Steps(), 1) << c.method << " woke before the engine's wait, frame " << frames;
      harness->Engine().Step(0.05);
      ++frames;
    }
    EXPECT_TRUE(nativeWoke);
    EXPECT_EQ(Steps(), 2) << c.method << " did not wake with the engine's wait, frame " << frames;
  }
  Time::SetTimeScale(1);
}

TEST_F(CoroutineAdapterTest, YieldedIteratorRunsToItsEndBeforeTheOuterGoesOn) {
  host->StartCoroutine(CoroutineAdapter::Run(Iterator("Outer")));
  EXPECT_EQ(Steps(), 2);
  harness->Engine().Step(0.02);
  // The rest of the yielded iterator and the part of the outer one after it must both fit into
  // this single frame.
  EXPECT_EQ(Steps(), 10);
}

TEST_F(CoroutineAdapterTest, ExceptionInARoutineIsLoggedWithItsLineAndEndsIt) {
  // The recorder has to exist before the routine starts, so that no message is missed.
  LogRecorder log;
  const Coroutine routine = host->StartCoroutine(CoroutineAdapter::Run(Iterator("Fails")));
  harness->StepFrames(3, 0.02);
  // The line is found by its marker text, so edits elsewhere in the script do not break the
  // expected number.
  const int line = LineOf(ScriptSourcePath("TestLayers/HasRoutine.cs"), "the failing line");
  // A count of exactly one over three frames also shows that the failed routine is not stepped and
  // logged again.
  EXPECT_EQ(log.Count(LogType::Error, "routine of \"Host\" failed: System.InvalidOperationException: routine broke"), 1);
  EXPECT_EQ(log.Count(LogType::Error, "HasRoutine.cs:" + std::to_string(line)), 1);
  EXPECT_TRUE(routine.IsDone());
}

TEST_F(CoroutineAdapterTest, DestroyingTheBehaviourEndsTheRoutineAndReleasesTheIterator) {
  const int before = ScriptObject::LiveCount();
  host->StartCoroutine(CoroutineAdapter::Run(Iterator("ThreeFrames")));
  // Run moves the iterator from its parameter into its adapter, so one running routine adds one
  // live holder and not two.
  EXPECT_EQ(ScriptObject::LiveCount(), before + 1);
  GameObject::Destroy(&host->GetGameObject());
  harness->StepFrames(2, 0.02);
  EXPECT_EQ(Steps(), 2);  // the first frame ran, then the object went
  EXPECT_EQ(ScriptObject::LiveCount(), before);
}

TEST_F(CoroutineAdapterTest, HandWrittenIteratorWithoutResetRunsAndResetDoesNothing) {
  // A countdown from 2 gives 1, then 0, and then ends.
  const ScriptObject countdown = entry.FindMethod("MakeCountdown", 1).Call<ScriptObject>(layer, 2);
  CoroutineAdapter adapter(countdown);
  EXPECT_EQ(adapter.ToString(), "countdown at 2");
  EXPECT_TRUE(adapter.MoveNext());
  EXPECT_EQ(adapter.Current().Unbox<int32_t>(), 1);
  // The type has no Reset, so the call does nothing and the countdown goes on with 0 below instead
  // of starting over.
  EXPECT_NO_THROW(adapter.Reset());
  EXPECT_NO_THROW(adapter.Dispose());
  EXPECT_TRUE(adapter.MoveNext());
  EXPECT_EQ(adapter.Current().Unbox<int32_t>(), 0);
  EXPECT_FALSE(adapter.MoveNext());

  const Coroutine routine = host->StartCoroutine(
      CoroutineAdapter::Run(entry.FindMethod("MakeCountdown", 1).Call<ScriptObject>(layer, 3)));
  // From 3 the values are 2, 1 and 0, and each boxed number waits one frame. The start takes 2,
  // the two frames here take 1 and 0, and only the next frame finds the end.
  harness->StepFrames(2, 0.02);
  EXPECT_FALSE(routine.IsDone());
  harness->Engine().Step(0.02);
  EXPECT_TRUE(routine.IsDone());
}

TEST_F(CoroutineAdapterTest, TypeWithoutIteratorMethodsReadsAsFinishedAndIsLookedUpOnce) {
  CoroutineAdapter adapter(entry.FindMethod("MakeNotAnIterator", 0).Call<ScriptObject>(layer));
  const uint64_t before = ScriptClass::MethodLookups();
  EXPECT_FALSE(adapter.MoveNext());
  EXPECT_FALSE(adapter.Current());
  adapter.Reset();
  adapter.Dispose();
  const uint64_t once = ScriptClass::MethodLookups();
  // One search each for MoveNext, Current, Reset and Dispose. The misses are remembered, so the
  // second round adds none.
  EXPECT_EQ(once - before, 4u);
  EXPECT_FALSE(adapter.MoveNext());
  EXPECT_FALSE(adapter.Current());
  adapter.Reset();
  adapter.Dispose();
  EXPECT_EQ(ScriptClass::MethodLookups(), once);
  // Read after the counts are compared, since the text form makes a search of its own.
  EXPECT_EQ(adapter.ToString(), "HotFixDomain.NotAnIterator");
  // MoveNext reads as false at once, so Run ends before its first wait and the routine is done
  // when StartCoroutine returns.
  EXPECT_TRUE(host->StartCoroutine(CoroutineAdapter::Run(adapter.Instance())).IsDone());
}

TEST_F(CoroutineAdapterTest, CompilerIteratorIsSteppedThroughItsInterfaceMethodsLookedUpOnce) {
  CoroutineAdapter adapter(Iterator("ThreeFrames"));
  // Only the start is compared, because the rest of the nested class name is chosen by the C#
  // compiler. rfind with position 0 matches nowhere but at the start.
  EXPECT_EQ(adapter.ToString().rfind("HotFixDomain.HFHotFixMgr/", 0), 0u) << adapter.ToString();
  EXPECT_TRUE(adapter.MoveNext());
  EXPECT_FALSE(adapter.Current());  // yield return null
  // MoveNext has been looked up by now, so the loop below must not search again.
  const uint64_t after = ScriptClass::MethodLookups();
  while (adapter.MoveNext()) {
  }
  // The first MoveNext made one step and the loop makes the other three; the last of them returns
  // false.
  EXPECT_EQ(Steps(), 4);
  EXPECT_EQ(ScriptClass::MethodLookups(), after);
}

}  // namespace
