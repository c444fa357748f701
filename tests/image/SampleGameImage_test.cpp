// The sample game's screen at fixed frames of a stepped run of the program on the simulated
// band's recording, compared with its reviewed reference pictures: the warm-up clip over the
// whole screen, the countdown, the round with a target up and a combo going, and the results. The run is the program's own (consent,
// loading, the warm-up clip, then the game), drawn to PNG files at 1280x720.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ImageReference_test.h"
#include "TestSupport.h"
#include "engine/render/ImageCodec.h"

namespace fs = std::filesystem;

namespace {

// Every `kEvery` frames one picture; the ones compared are frames of that grid.
constexpr int kEvery = 50;
constexpr int kFrames = 2350;

struct Shot {
  const char* name;
  int frame;
};

}  // namespace

TEST(SampleGameImage, TheWorkoutAtFixedFramesLooksAsReviewed) {
  tavrel::test::TempDir dir;
  const fs::path frames = dir.Path() / "frames";
  const std::string command = std::string("'") + TAVREL_HOST_BINARY + "' --agree --frames " + std::to_string(kFrames) +
                              " --fps 60 --screen 1280x720 --render 'png:" + frames.string() + "' --render-every " + std::to_string(kEvery) +
                              " --data-root '" + (dir.Path() / "data").string() + "' > '" + (dir.Path() / "run.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << tavrel::test::ReadFile(dir.Path() / "run.log");
  const Shot shots[] = {{"sample_warmup", 100}, {"sample_countdown", 300}, {"sample_round", 700}, {"sample_results", 2250}};
  for (const Shot& shot : shots) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", shot.frame);
    ASSERT_TRUE(fs::exists(frames / name)) << name << "\n" << tavrel::test::ReadFile(dir.Path() / "run.log");
    tavrel::imagetest::ExpectLooksLikeReference(engine::ImageCodec::ReadFile((frames / name).string()), shot.name);
  }
}
