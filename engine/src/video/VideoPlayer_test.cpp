// The video player on real libmpv with clips made by ffmpeg: event order from a file and from
// nginx over http, frame colours at known times, looping past the end, and media that cannot
// play. libmpv decodes on its own threads, so the tests step frames of exact length and wait,
// bounded, for libmpv between them.
#include "engine/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "Clips.h"
#include "NginxServer.h"
#include "TestSupport.h"
#include "engine/GameObject.h"

namespace engine {
namespace {

using tavrel::test::ClipRecipe;
using tavrel::test::EngineHarness;
using tavrel::test::MakeClip;
using tavrel::test::TempDir;

constexpr double kFrame = 1.0 / 60;

class VideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    player_ = GameObject::Create("video")->AddComponent<VideoPlayer>();
    player_->AddListener([this](VideoPlayer&, VideoEvent e, int) { events_.push_back(e); });
  }
  // Steps frames until `done` holds or 20 s passed on the real clock.
  bool StepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      player_->WaitForActivity(std::chrono::milliseconds(50));
      harness_.Engine().Step(kFrame);
    }
    return true;
  }
  bool Saw(VideoEvent e) const { return std::find(events_.begin(), events_.end(), e) != events_.end(); }
  int Count(VideoEvent e) const { return static_cast<int>(std::count(events_.begin(), events_.end(), e)); }
  // The three events the host forwards, in the order they came.
  std::vector<VideoEvent> Milestones() const {
    std::vector<VideoEvent> out;
    for (VideoEvent e : events_)
      if (e == VideoEvent::ReadyToPlay || e == VideoEvent::FirstFrameReady || e == VideoEvent::FinishedPlaying) out.push_back(e);
    return out;
  }
  // The texture's centre pixel.
  std::array<int, 3> Centre() const {
    const auto& t = player_->GetTexture();
    const uint8_t* p = t->Pixels().data() + (static_cast<size_t>(t->Height() / 2) * t->Width() + t->Width() / 2) * 4;
    return {p[0], p[1], p[2]};
  }

  // Declared first, so it outlives the engine, whose teardown still raises events.
  std::vector<VideoEvent> events_;
  EngineHarness harness_;
  TempDir clips_;
  VideoPlayer* player_ = nullptr;
};

void ExpectColour(std::array<int, 3> got, std::array<int, 3> want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 24) << "channel " << i;
}

TEST_F(VideoPlayerTest, PlaysAFileAndAStreamToTheEndWithItsEventsInOrder) {
  const auto file = MakeClip(clips_.Path() / "web" / "short.mp4", {.colours = {"red"}, .secondsEach = 0.5, .withAudio = true});
  tavrel::test::NginxServer web(clips_.Path() / "web");
  for (const std::string& location : {file.string(), web.Url("short.mp4")}) {
    SCOPED_TRACE(location);
    events_.clear();
    player_->Open(location, true);
    ASSERT_TRUE(StepUntil([&] { return Saw(VideoEvent::FinishedPlaying) || Saw(VideoEvent::Error); }));
    EXPECT_EQ(Milestones(), (std::vector<VideoEvent>{VideoEvent::ReadyToPlay, VideoEvent::FirstFrameReady, VideoEvent::FinishedPlaying}));
    EXPECT_GE(player_->FramesDrawn(), 2);
    EXPECT_FALSE(player_->IsPlaying());
    ASSERT_TRUE(player_->GetTexture());
    EXPECT_EQ(player_->GetTexture()->Width(), 320);
    EXPECT_EQ(player_->GetTexture()->Height(), 240);
    ExpectColour(Centre(), {255, 0, 0});
  }
}

TEST_F(VideoPlayerTest, SeekingShowsTheFrameOfThatTime) {
  const auto file = MakeClip(clips_.Path() / "colours.mp4", {.colours = {"red", "lime", "blue"}, .secondsEach = 1.0});
  player_->Open(file.string(), false);  // paused on the first frame
  ASSERT_TRUE(StepUntil([&] { return Saw(VideoEvent::FirstFrameReady); }));
  EXPECT_FALSE(player_->IsPlaying());
  ExpectColour(Centre(), {255, 0, 0});
  struct Row {
    double at;
    std::array<int, 3> colour;
  };
  for (const Row& row : {Row{1.5, {0, 255, 0}}, Row{2.5, {0, 0, 255}}, Row{0.2, {255, 0, 0}}}) {
    SCOPED_TRACE(row.at);
    events_.clear();
    player_->Seek(row.at);
    // The frame of the new position can come before or after the seek's end is reported.
    const auto near = [&] {
      const auto got = Centre();
      for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - row.colour[i]) > 24) return false;
      return true;
    };
    ASSERT_TRUE(StepUntil([&] { return Saw(VideoEvent::SeekComplete) && near(); }));
    EXPECT_NEAR(player_->Time(), row.at, 0.05);
  }
}

TEST_F(VideoPlayerTest, ALoopingClipGoesOnPastItsEnd) {
  const auto file = MakeClip(clips_.Path() / "loop.mp4", {.colours = {"red", "blue"}, .secondsEach = 0.25});
  player_->SetLooping(true);
  player_->Open(file.string(), true);
  double last = 0;
  int wraps = 0;
  ASSERT_TRUE(StepUntil([&] {
    const double now = player_->Time();
    if (now + 0.1 < last) ++wraps;
    last = now;
    return wraps >= 2;
  }));
  EXPECT_TRUE(player_->IsPlaying());
  EXPECT_EQ(Count(VideoEvent::FinishedPlaying), 0);
  player_->SetLooping(false);
  ASSERT_TRUE(StepUntil([&] { return Saw(VideoEvent::FinishedPlaying); }));
}

TEST_F(VideoPlayerTest, MediaThatCannotPlayEndsInTheErrorEvent) {
  const auto garbage = clips_.Write("garbage.mp4", std::string(5000, '\x42'));
  struct Row {
    const char* what;
    std::string location;
  };
  const Row rows[] = {
      {"missing file", (clips_.Path() / "none.mp4").string()},
      {"not a video", garbage.string()},
      {"refused server", "http://127.0.0.1:" + std::to_string(tavrel::test::FreeLoopbackPort()) + "/a.mp4"},
      {"player's own protocol", "lavfi://testsrc"},
      {"relative path", "clips/a.mp4"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    events_.clear();
    player_->Open(row.location, true);
    ASSERT_TRUE(StepUntil([&] { return Saw(VideoEvent::Error); }));
    EXPECT_FALSE(Saw(VideoEvent::ReadyToPlay));
    EXPECT_FALSE(player_->IsPlaying());
    EXPECT_EQ(player_->GetTexture(), nullptr);
  }
}

TEST_F(VideoPlayerTest, CloseReleasesTheMediaAndDestroyingThePlayerMidPlayIsClean) {
  const auto file = MakeClip(clips_.Path() / "a.mp4", {.colours = {"red"}, .secondsEach = 2.0, .withAudio = true});
  player_->Open(file.string(), true);
  ASSERT_TRUE(StepUntil([&] { return Saw(VideoEvent::FirstFrameReady); }));
  player_->Close();
  EXPECT_EQ(Count(VideoEvent::Closing), 1);
  EXPECT_FALSE(player_->HasMedia());
  EXPECT_EQ(player_->GetTexture(), nullptr);
  EXPECT_EQ(player_->Location(), "");
  EXPECT_EQ(player_->Time(), 0);
  player_->Open(file.string(), true);
  ASSERT_TRUE(StepUntil([&] { return player_->FramesDrawn() > 0; }));
  GameObject::Destroy(&player_->GetGameObject());
  harness_.Engine().Step(kFrame);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// On the engine's clock: the frame in which each event lands, and the colour shown at a time,
// follow from the stepped frame times alone.
class EngineClockVideo : public VideoPlayerTest {
 protected:
  void SetUp() override {
    VideoPlayer::SetFollowEngineClock(true);
    VideoPlayerTest::SetUp();
  }
  void TearDown() override { VideoPlayer::SetFollowEngineClock(false); }

  struct Run {
    int readyFrame = -1, firstFrame = -1, finishedFrame = -1;
    std::vector<std::array<int, 3>> colours;  // the centre pixel after each frame
  };
  Run Play(const std::string& clip, int frames) {
    Run run;
    events_.clear();
    player_->Open(clip, true);
    for (int frame = 1; frame <= frames; ++frame) {
      harness_.Engine().Step(kFrame);
      if (run.readyFrame < 0 && Saw(VideoEvent::ReadyToPlay)) run.readyFrame = frame;
      if (run.firstFrame < 0 && Saw(VideoEvent::FirstFrameReady)) run.firstFrame = frame;
      if (run.finishedFrame < 0 && Saw(VideoEvent::FinishedPlaying)) run.finishedFrame = frame;
      run.colours.push_back(player_->GetTexture() ? Centre() : std::array<int, 3>{-1, -1, -1});
    }
    return run;
  }
};

TEST_F(EngineClockVideo, EventsAndFramesLandInTheFramesOfTheirTime) {
  const auto clip = MakeClip(clips_.Path() / "two.mp4", {.colours = {"red", "blue"}, .secondsEach = 0.5, .withAudio = true});
  const Run first = Play(clip.string(), 75);
  EXPECT_EQ(first.readyFrame, 1);
  EXPECT_EQ(first.firstFrame, 1);
  // 30 frames of video at 60 engine frames a second: the end comes about one second in.
  EXPECT_GE(first.finishedFrame, 56);
  EXPECT_LE(first.finishedFrame, 62);
  ExpectColour(first.colours[14], {255, 0, 0});  // 0.25 s
  ExpectColour(first.colours[44], {0, 0, 255});  // 0.75 s
  EXPECT_EQ(Milestones(), (std::vector<VideoEvent>{VideoEvent::ReadyToPlay, VideoEvent::FirstFrameReady, VideoEvent::FinishedPlaying}));

  const Run again = Play(clip.string(), 75);
  EXPECT_EQ(again.readyFrame, first.readyFrame);
  EXPECT_EQ(again.firstFrame, first.firstFrame);
  EXPECT_EQ(again.finishedFrame, first.finishedFrame);
  for (size_t i = 0; i < first.colours.size(); ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(again.colours[i][c], first.colours[i][c], 8) << "frame " << i + 1;
  }
}

TEST_F(EngineClockVideo, PauseHoldsTheFrameAndRateSpeedsTheClock) {
  const auto clip = MakeClip(clips_.Path() / "three.mp4", {.colours = {"red", "lime", "blue"}, .secondsEach = 0.5});
  player_->Open(clip.string(), false);
  harness_.Engine().Step(kFrame);
  ASSERT_TRUE(Saw(VideoEvent::FirstFrameReady));
  harness_.StepFrames(60, kFrame);  // paused: still the first frame
  EXPECT_NEAR(player_->Time(), 0, 1e-3);
  EXPECT_FALSE(player_->IsPlaying());
  player_->SetPlaybackRate(2.0);
  player_->Play();
  harness_.StepFrames(36, kFrame);  // 0.6 s of engine time at twice the speed: 1.2 s in
  EXPECT_NEAR(player_->Time(), 1.2, 0.05);
  ExpectColour(Centre(), {0, 0, 255});
  player_->Seek(0.7);  // done when it returns
  EXPECT_NEAR(player_->Time(), 0.7, 0.04);
  ExpectColour(Centre(), {0, 255, 0});
}

TEST_F(EngineClockVideo, AFailedOpenCostsOneFrameAndNoWaitAfterIt) {
  player_->Open((clips_.Path() / "none.mp4").string(), true);
  harness_.Engine().Step(kFrame);
  EXPECT_TRUE(Saw(VideoEvent::Error));
  const auto start = std::chrono::steady_clock::now();
  harness_.StepFrames(30, kFrame);
  EXPECT_LT(std::chrono::steady_clock::now() - start, VideoPlayer::kClockWaitLimit) << "no frame waits for media that failed";
}

}  // namespace
}  // namespace engine
