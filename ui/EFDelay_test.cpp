// Delayed effects: objects hidden at the start and shown frame by frame as their delays pass,
// an item without an object, the end of the run, and no second run.
#include <gtest/gtest.h>

#include <vector>

#include "engine/src/ui/UiTestScene.h"
#include "ui/EFDelay.h"

using namespace engine;
using Tavrel::EFDelay;
using Tavrel::EFDelayItem;

TEST(EFDelayTest, ShowsEachObjectInTheFirstFrameItsDelayHasPassed) {
  tavrel::test::EngineHarness harness;
  GameObject* fx[3] = {GameObject::Create("a"), GameObject::Create("b"), GameObject::Create("c")};
  auto* delay = GameObject::Create("delay")->AddComponent<EFDelay>();
  const float delays[3] = {0, 0.5f, 0.5f};
  for (int i = 0; i < 3; ++i) {
    EFDelayItem item;
    item.mObj = &fx[i]->GetTransform();
    item.mDelayTimes = delays[i];
    delay->mEFDelayItems.push_back(item);
  }
  EFDelayItem empty;  // no object: finishes, shows nothing
  empty.mDelayTimes = 0.25f;
  delay->mEFDelayItems.push_back(empty);

  auto shown = [&] { return std::vector<bool>{fx[0]->ActiveSelf(), fx[1]->ActiveSelf(), fx[2]->ActiveSelf()}; };
  struct Frame {
    std::vector<bool> shown;
    bool running;
  };
  const Frame frames[] = {
      {{true, false, false}, true},  // 0.25 s: the start hid all three, the first is due
      {{true, true, true}, true},    // 0.5 s: the other two
      {{true, true, true}, false},   // every item found finished: the run ends
  };
  for (size_t f = 0; f < std::size(frames); ++f) {
    harness.StepFrames(1, 0.25);
    EXPECT_EQ(shown(), frames[f].shown) << "frame " << f + 1;
    EXPECT_EQ(delay->IsRunning(), frames[f].running) << "frame " << f + 1;
  }
  for (const EFDelayItem& item : delay->mEFDelayItems) EXPECT_TRUE(item.IsFinish());

  delay->SetEnabled(false);
  delay->SetEnabled(true);
  harness.StepFrames(1, 0.25);
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true})) << "no second run";
  EXPECT_FALSE(delay->IsRunning());
}

TEST(EFDelayTest, AnEmptyListEndsInItsFirstFrame) {
  tavrel::test::EngineHarness harness;
  auto* delay = GameObject::Create("delay")->AddComponent<EFDelay>();
  harness.StepFrames(1, 0.25);
  EXPECT_FALSE(delay->IsRunning());
}
