// The headless stand-in for the update screen in the start-up flow: content current in the
// frame after it is shown, the loading steps it logs, and the close action.
#include <gtest/gtest.h>

#include <thread>

#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "host/HeadlessUpdateScreen.h"
#include "scheduling/CoroutineHelper.h"

using engine::LogType;
using Tavrel::HeadlessUpdateScreen;
using tavrel::test::EngineHarness;
using tavrel::test::LogRecorder;

namespace {

TEST(HeadlessUpdateScreen, ReportsTheContentCurrentInTheFrameAfterItIsShownThenFollowsTheLoading) {
  EngineHarness h;
  LogRecorder log;
  h.StepFrames(1, 0.02);
  engine::GameObject* panel = engine::GameObject::Create("ResDownLoadPanel");
  auto* screen = panel->AddComponent<HeadlessUpdateScreen>();
  std::vector<int64_t> completedAt;
  screen->SetCompleteAC([&] { completedAt.push_back(engine::Time::FrameCount()); });
  // The frame number is read before any further step, so a completion in the very next frame
  // records shown + 1.
  const int64_t shown = engine::Time::FrameCount();
  // Three frames are stepped, not one, so that a repeated completion would add a second entry and
  // fail the comparison.
  h.StepFrames(3, 0.02);
  EXPECT_EQ(completedAt, std::vector<int64_t>{shown + 1}) << "once, in the next frame";

  screen->StartLoad(8);
  screen->AddFileMapP("a");
  screen->UpdateFileMapP("a", 0.5f);
  // A report for a name that was never added must not create an entry: -1 means unknown, while 0
  // is a file just added.
  screen->UpdateFileMapP("never added", 0.5f);
  EXPECT_EQ(screen->FileProgress("a"), 0.5f);
  EXPECT_EQ(screen->FileProgress("never added"), -1.0f);
  screen->AddFileMapP("a");
  EXPECT_EQ(screen->FileProgress("a"), 0.0f) << "adding again resets";
  // Only a count above the highest so far is logged: 0 equals the starting count, the second 1
  // repeats and 2 comes after 3, which leaves steps 1, 3 and 5.
  for (int count : {0, 1, 1, 3, 2, 5}) screen->UpdateCount(count);
  EXPECT_EQ(screen->Count(), 5) << "never back";
  EXPECT_EQ(log.Count(LogType::Log, "headless update screen: loading, 8 steps"), 1);
  for (const char* step : {"step 1 of 8", "step 3 of 8", "step 5 of 8"}) EXPECT_EQ(log.Count(LogType::Log, step), 1) << step;
  EXPECT_EQ(log.Count(LogType::Log, "headless update screen: loading step"), 3);

  // Both are set beforehand because an empty action and a false flag would pass the checks below
  // even if Complete did nothing.
  Common::CoroutineHelper::HandleAc = [] {};
  screen->SetHotLoading();
  screen->Complete();
  EXPECT_FALSE(screen->IsHotLoading());
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_FALSE(Common::CoroutineHelper::HandleAc) << "the close action it was reached by is spent";
}

TEST(HeadlessUpdateScreen, ReportsFromOtherThreadsReachItWhileItLivesOnly) {
  EngineHarness h;
  engine::GameObject* panel = engine::GameObject::Create("ResDownLoadPanel");
  auto* screen = panel->AddComponent<HeadlessUpdateScreen>();
  screen->AddFileMapP("f");
  const auto reports = screen->FileReports();
  std::thread worker([reports] { reports->UpdateFileMapP("f", 0.25f); });
  // Joining first makes the worker's write visible and finished before the progress is read.
  worker.join();
  EXPECT_EQ(screen->FileProgress("f"), 0.25f);
  engine::GameObject::Destroy(panel);
  // The destroyed panel takes the screen with it, so from here on only the separately held channel
  // may be used, not the screen pointer.
  h.StepFrames(1, 0.02);
  EXPECT_FALSE(reports->IsOpen()) << "the screen closed the channel when it went";
  reports->UpdateFileMapP("f", 0.75f);  // a worker that still holds the channel reaches nothing
}

}  // namespace
