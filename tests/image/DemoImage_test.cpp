// The demo canvas: drawn offscreen at 1280x720 after a fixed script of frames and input, and
// compared pixel by pixel with the reference picture kept beside this test (reviewed by eye
// when it was made). Its controls answer scripted pointer and key input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/DemoUi.h"
#include "ImageReference_test.h"
#include "TestSupport.h"
#include "engine/Time.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/PngBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace engine;
using tavrel::test::EngineHarness;
using tavrel::test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFrames = 60;

EngineOptions Screen1280x720() {
  EngineOptions o;
  o.screenWidth = 1280;
  o.screenHeight = 720;
  return o;
}

// Screen point of a point of the demo's 1280x720 canvas (origin in the middle).
Vector2 OnScreen(Vector2 canvasPoint) { return {canvasPoint.x + 640, canvasPoint.y + 360}; }

InputSource& Input() { return UISystem::Get().Input(); }

void Click(EngineHarness& h, Vector2 canvasPoint) {
  Input().MoveMouse(OnScreen(canvasPoint));
  Input().PressMouse(0);
  Input().ReleaseMouse(0);
  h.StepFrames(2, kFrame);
}

}  // namespace

TEST(DemoImageTest, TheDemoCanvasLooksLikeItsReference) {
  EngineHarness harness(Screen1280x720());
  Tavrel::DemoUi demo = Tavrel::BuildDemoUi();
  TempDir out;
  auto* png = static_cast<PngBackend*>(harness.Engine().AddSystem(std::make_unique<PngBackend>(out.Str(), kFrames)));

  // A name typed into the field, then the pointer resting on the pause button.
  harness.StepFrames(5, kFrame);
  Click(harness, {-270, -250});
  Input().TypeText("拳王小明");
  harness.StepFrames(1, kFrame);
  Input().MoveMouse(OnScreen({400, 30}));
  harness.StepFrames(kFrames - 8, kFrame);
  ASSERT_EQ(Time::FrameCount(), kFrames);
  ASSERT_EQ(demo.nickname->GetText(), "拳王小明");
  ASSERT_EQ(png->LastWritten(), png->FramePath(kFrames));

  const RgbaImage actual = ImageCodec::ReadFile(png->LastWritten());
  ASSERT_EQ(actual.width, 1280);
  ASSERT_EQ(actual.height, 720);
  tavrel::imagetest::ExpectLooksLikeReference(actual, "demo");
}

TEST(DemoImageTest, ButtonsAndTheFieldAnswerThePointerAndKeys) {
  EngineHarness harness(Screen1280x720());
  Tavrel::DemoUi demo = Tavrel::BuildDemoUi();
  harness.StepFrames(2, kFrame);
  EXPECT_EQ(demo.status->GetText(), "点一下按钮试试");

  Input().MoveMouse(OnScreen({400, 30}));
  harness.StepFrames(12, kFrame);  // past the tint's fade
  EXPECT_EQ(demo.pauseButton->CurrentSelectionState(), Selectable::SelectionState::Highlighted);
  EXPECT_EQ(demo.startButton->CurrentSelectionState(), Selectable::SelectionState::Normal);

  Click(harness, {400, 110});
  Click(harness, {400, 110});
  EXPECT_EQ(demo.status->GetText(), "已点击：开始训练（第 2 次）");
  Click(harness, {400, -50});
  EXPECT_EQ(demo.status->GetText(), "已点击：结束训练（第 3 次）");

  Click(harness, {-270, -250});
  Input().TypeText("小明");
  harness.StepFrames(1, kFrame);
  Input().PressKey(KeyCode::Return);
  Input().ReleaseKey(KeyCode::Return);
  harness.StepFrames(2, kFrame);
  EXPECT_EQ(demo.nickname->GetText(), "小明");
  EXPECT_EQ(demo.status->GetText(), "你好，小明！");
}
