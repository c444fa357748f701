// The offscreen backend: which frames become files, what the files hold, bad settings, and a
// folder that stops taking files.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "../ui/UiTestScene.h"
#include "PixelTest.h"
#include "engine/render/PngBackend.h"
#include "engine/ui/Image.h"

using namespace engine;
using tavrel::test::LogRecorder;
using tavrel::test::PixelNear;
using tavrel::test::TempDir;
using tavrel::test::UiScene;
namespace fs = std::filesystem;

// Frames count from 1, so five steps at an interval of 2 write frames 2 and 4.
TEST(PngBackendTest, WritesEveryNthFrameAsAPictureOfTheScreen) {
  TempDir dir;
  UiScene scene(40, 30);
  scene.Add<Image>("Block", {-10, 0}, {20, 30})->SetColor({0, 0, 1, 1});  // the left half
  // The engine takes ownership; the plain pointer only watches the backend while the scene lives.
  auto* png = static_cast<PngBackend*>(scene.harness.Engine().AddSystem(std::make_unique<PngBackend>(dir.Str() + "/shots", 2)));
  // White, so that the right half, where nothing is drawn, differs from the default background.
  png->SetClearColor({1, 1, 1, 1});
  scene.Step(5);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path() / "shots")) names.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"frame_000002.png", "frame_000004.png"}));
  EXPECT_EQ(png->FramesDrawn(), 2);
  EXPECT_EQ(png->LastWritten(), png->FramePath(4));

  const RgbaImage image = ImageCodec::ReadFile(png->LastWritten());
  ASSERT_EQ(image.width, 40);
  ASSERT_EQ(image.height, 30);
  // No tolerance: opaque, unblended colours must survive drawing and the file exactly.
  EXPECT_TRUE(PixelNear(image, 5, 15, {0, 0, 255, 255}, 0));
  EXPECT_TRUE(PixelNear(image, 35, 15, {255, 255, 255, 255}, 0));

  png->SetEveryFrames(1);
  Screen::SetResolution(20, 10);  // the next picture follows the screen
  // The sixth frame, written because the interval is now 1.
  scene.Step();
  EXPECT_EQ(ImageCodec::ReadFile(png->FramePath(6)).width, 20);
}

// A bad interval is an invalid argument, while an unusable folder is a runtime error that names
// the path.
TEST(PngBackendTest, RefusesSettingsItCannotWorkWith) {
  TempDir dir;
  const std::string file = dir.Write("taken", "not a folder").string();
  EXPECT_THROW(PngBackend(dir.Str(), 0), std::invalid_argument);
  try {
    PngBackend backend(file);
    FAIL() << "a file is no folder for pictures";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
  }
  PngBackend backend(dir.Str());
  EXPECT_THROW(backend.SetEveryFrames(-3), std::invalid_argument);
  // The refused value must leave the earlier setting, here the default of 1, in place.
  EXPECT_EQ(backend.EveryFrames(), 1);
}

// Frame 1 is written, frames 2 to 4 fail because the folder is gone, and frame 5 is written once
// it is back.
TEST(PngBackendTest, AFolderThatStopsTakingFilesIsReportedOnceAndTheRunGoesOn) {
  TempDir dir;
  const std::string folder = dir.Str() + "/out";
  UiScene scene(8, 8);
  auto* png = static_cast<PngBackend*>(scene.harness.Engine().AddSystem(std::make_unique<PngBackend>(folder)));
  scene.Step();
  ASSERT_TRUE(fs::exists(png->FramePath(1)));

  LogRecorder log;
  fs::remove_all(folder);
  scene.Step(3);
  EXPECT_EQ(log.Count(LogType::Error, png->FramePath(2)), 1) << "one line naming the file, not one a frame";
  // Counts errors of any text, so a second line about frame 3 or 4 would show.
  EXPECT_EQ(log.Count(LogType::Error), 1);
  // Failed frames are not counted as drawn.
  EXPECT_EQ(png->FramesDrawn(), 1);

  fs::create_directories(folder);
  scene.Step();
  EXPECT_TRUE(fs::exists(png->FramePath(5)));
  EXPECT_EQ(png->FramesDrawn(), 2);
  // A leftover temporary file would end in .part.
  for (const auto& entry : fs::directory_iterator(folder)) EXPECT_EQ(entry.path().extension(), ".png") << "no half-written files left";
}
