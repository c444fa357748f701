// The keys of a frame as the game layer reads them: a key fed to the engine's input reads as
// down in the next frame, held while it stays down and up in the frame it is released, each
// in exactly that frame; codes the engine does not know fail in the layer, never in the host;
// and the sample game plays from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HotFixTestSupport.h"
#include "TestSupport.h"
#include "engine/ui/InputSource.h"
#include "engine/ui/UISystem.h"

using namespace tavrel::hosttest;
using engine::KeyCode;

namespace {

std::vector<std::string> KeyLines(const tavrel::test::LogRecorder& log, size_t from) {
  std::vector<std::string> lines;
  const auto entries = log.Entries();
  for (size_t i = from; i < entries.size(); ++i)
    if (entries[i].message.rfind("keys: ", 0) == 0) lines.push_back(entries[i].message.substr(6));
  return lines;
}

}  // namespace

TEST(HostApiInput, KeysReachTheLayerInTheFramesTheyGoDownAndUpAndBadCodesFailThere) {
  tavrel::test::LogRecorder log;
  HostWorld world;
  HostWorld::PlaceLayer("KeyProbe", world.PackageFolder());
  world.Boot();
  world.ContentIsCurrent();
  ASSERT_TRUE(world.StepUntilStarted());
  EXPECT_EQ(KeyLines(log, 0), (std::vector<std::string>{
                                  "bad -1: System.ArgumentOutOfRangeException",
                                  "bad 56: System.ArgumentOutOfRangeException",
                                  "bad 1000000: System.ArgumentOutOfRangeException",
                                  "bad -2147483648: System.ArgumentOutOfRangeException",
                                  "none held False",
                              }));

  engine::InputSource& input = engine::UISystem::Get().Input();
  struct Frame {
    std::vector<KeyCode> press, release;
    std::vector<std::string> lines;
  };
  const std::vector<Frame> frames = {
      {{KeyCode::J}, {}, {"J down"}},
      {{}, {}, {"J held"}},
      {{KeyCode::H, KeyCode::Alpha9}, {KeyCode::J}, {"J up", "H down", "Alpha9 down"}},
      {{KeyCode::K}, {KeyCode::H, KeyCode::Alpha9}, {"H up", "Alpha9 up"}},
      {{KeyCode::U, KeyCode::Escape}, {}, {"U down", "Escape down"}},
      {{}, {}, {"U held", "Escape held"}},
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    for (KeyCode key : frames[i].release) input.ReleaseKey(key);
    for (KeyCode key : frames[i].press) input.PressKey(key);
    const size_t before = log.Entries().size();
    world.Step(1);
    EXPECT_EQ(KeyLines(log, before), frames[i].lines) << "frame " << i + 1;
  }
}

// The sample game played from a keyboard: J, H and U are punches, Escape the back button.
TEST(HostApiInput, TheSampleGameTakesKeysAsPunchesAndEscapeAsTheBackButton) {
  tavrel::test::LogRecorder log;
  HostWorld world;
  HostWorld::PlaceLayer("SampleGame", world.PackageFolder());
  world.Boot();
  world.ContentIsCurrent();
  ASSERT_TRUE(world.StepUntilStarted());
  constexpr double kFrame = 1.0 / 60;
  // No band in this world; the first target (a jab) shows a moment after the round starts.
  ASSERT_TRUE(world.StepUntil([&] { return log.Contains("HotFixDomain: round starts"); }, kFrame, std::chrono::seconds(60)));
  world.Step(30, kFrame);
  engine::InputSource& input = engine::UISystem::Get().Input();
  auto press = [&](KeyCode key) {
    input.PressKey(key);
    world.Step(1, kFrame);
    input.ReleaseKey(key);
    world.Step(1, kFrame);
  };
  press(KeyCode::J);
  EXPECT_TRUE(log.Contains("HotFixDomain: jab from the keys"));
  EXPECT_TRUE(log.Contains("HotFixDomain: punches: 1 score: 100 (good jab +100, combo 1)"));
  press(KeyCode::Escape);
  EXPECT_TRUE(log.Contains("HotFixDomain: workout held (BackButton)"));
  press(KeyCode::U);
  EXPECT_TRUE(log.Contains("HotFixDomain: workout goes on")) << "a punch lets the workout go on";
  EXPECT_FALSE(log.Contains("HotFixDomain: punches: 2")) << "and counts for nothing";
  press(KeyCode::Escape);
  press(KeyCode::Escape);
  EXPECT_TRUE(log.Contains("HotFixDomain: workout over: punches: 1 score: 100"));
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}
