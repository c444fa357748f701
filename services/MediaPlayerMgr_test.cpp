// The video registry and adaptor over real libmpv and ffmpeg-made clips: the registry's
// contract, the orientation watch, the rate cap, the event table with its order (a URL played
// with autoplay), the display's scale mode, and a frame drawn to PNG with the clip's colour.
#include "services/MediaPlayerMgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "../engine/src/render/PixelTest.h"
#include "Clips.h"
#include "NginxServer.h"
#include "TestSupport.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/PngBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoDisplay.h"

namespace Tavrel {
namespace {

using engine::GameObject;
using engine::VideoEvent;
using tavrel::test::ClipRecipe;
using tavrel::test::EngineHarness;
using tavrel::test::MakeClip;
using tavrel::test::TempDir;

// Seconds per engine step, at 60 steps a second. Steps advance by this amount however long the
// real wait between them was.
constexpr double kFrame = 1.0 / 60;

engine::EngineOptions Screen(int w, int h) {
  engine::EngineOptions o;
  o.screenWidth = w;
  o.screenHeight = h;
  return o;
}

// A manager on an object with a "MediaPlayer" child, as the main scene has it.
MediaPlayerMgr* MakeManager(bool withPlayerChild = true) {
  GameObject* root = GameObject::Create("Videos");
  // The child goes in before the manager is added, because the manager looks for it only once, in
  // Awake. The child carries no player of its own; the look-up adds one.
  if (withPlayerChild) GameObject::Create(MediaPlayerMgr::kPlayerChild)->GetTransform().SetParent(&root->GetTransform(), false);
  return root->AddComponent<MediaPlayerMgr>();
}

// Steps frames until `done` holds, waiting (bounded) for libmpv's threads between them.
bool StepUntil(EngineHarness& h, engine::VideoPlayer* player, const std::function<bool()>& done) {
  // The limit is in real time, not in stepped frames, because the player's threads work by the
  // real clock.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    // The condition is asked before the deadline, so one met by the very last step still counts as
    // success.
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (player) player->WaitForActivity(std::chrono::milliseconds(50));
    h.Engine().Step(kFrame);
  }
  return true;
}

TEST(MediaPlayerMgr, RegistersTheScenePlayerOrNothing) {
  EngineHarness h;
  MediaPlayerMgr* withChild = MakeManager();
  ASSERT_EQ(withChild->MediaPlayers().size(), 1u);
  EXPECT_EQ(MediaPlayerMgr::Instance(), withChild);
  EXPECT_EQ(withChild->MediaPlayers()[0]->mediaPlayer()->GetGameObject().Name(), "MediaPlayer");
  EXPECT_EQ(withChild->GetMediaPlayerAdaptor("Nowhere"), nullptr);
  auto self = withChild->GetMediaPlayerAdaptor("self");  // a player is added where none is
  ASSERT_NE(self, nullptr);
  // Comparing addresses shows that "self" means the manager's own object and not a child or a new
  // object.
  EXPECT_EQ(&self->mediaPlayer()->GetGameObject(), &withChild->GetGameObject());
  EXPECT_EQ(withChild->MediaPlayers().size(), 1u) << "a look-up does not register";

  // From here the static handle gives null, so the next Instance() has to take its creating
  // branch.
  GameObject::DestroyImmediate(&withChild->GetGameObject());
  MediaPlayerMgr* made = MediaPlayerMgr::Instance();  // none left: an empty one is made
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->MediaPlayers().empty());
  EXPECT_EQ(MediaPlayerMgr::Instance(), made);
  // This manager's Awake takes the handle over from `made`, so the identity check on `made` has to
  // come before it.
  EXPECT_TRUE(MakeManager(false)->MediaPlayers().empty());
}

TEST(MediaPlayerMgr, OrientationActionRunsOnceOnTheFirstFrameAndOncePerRotation) {
  // The remembered size starts at 0 x 0, so the first Update sees 1080 x 1920 as a change and runs
  // the action. The next two frames find the same size, which leaves the count at 1.
  EngineHarness h(Screen(1080, 1920));
  MediaPlayerMgr* mgr = MakeManager();
  int runs = 0;
  // Setting the action after the manager exists is early enough, since sizes are compared in
  // Update and not in Awake.
  mgr->OrientationAction = [&] { ++runs; };
  h.StepFrames(3, kFrame);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(mgr->DeviceOrientation().x, 1080);
  EXPECT_EQ(mgr->DeviceOrientation().y, 1920);
  // This changes only what the screen reports; the manager notices it when its next Update
  // compares the sizes.
  engine::Screen::SetResolution(1920, 1080);
  EXPECT_EQ(runs, 1) << "not before the next frame";
  h.StepFrames(1, kFrame);
  EXPECT_EQ(runs, 2);
  h.StepFrames(5, kFrame);
  EXPECT_EQ(runs, 2);
  mgr->SetDeviceOrientation({1920, 1080});  // the same value: nothing
  EXPECT_EQ(runs, 2);
}

TEST(MediaPlayerAdaptor, RateIsCappedAtThreeAndAnAdaptorWithoutPlayerDoesNothing) {
  EngineHarness h;
  MediaPlayerMgr* mgr = MakeManager();
  MediaPlayerAdaptor& adaptor = *mgr->MediaPlayers()[0];
  // The inputs are floats and the expected rates doubles. All of these values are exact in both
  // types, so the comparison needs no tolerance. The 3.0 row checks the cap itself and 2.5 a rate
  // just below it.
  for (const auto& [asked, played] : {std::pair{5.0f, 3.0}, {0.5f, 0.5}, {3.0f, 3.0}, {2.5f, 2.5}}) {
    adaptor.SetPlayRate(asked);
    EXPECT_DOUBLE_EQ(adaptor.mediaPlayer()->PlaybackRate(), played) << asked;
  }
  // An adaptor built on null has an empty handle from the start, so these calls take the same null
  // branch as after a player's destruction. SetMediaPlayer returns even earlier, on its null
  // transform.
  MediaPlayerAdaptor empty(nullptr);
  empty.SetPlayRate(5);
  empty.Open("/none.mp4", true);
  empty.Play();
  empty.Seek(3);
  empty.SetMediaPlayer(nullptr);
  empty.ForceDispose();
  EXPECT_EQ(empty.GetCurrentTime(), 0);
  EXPECT_FALSE(empty.IsPlaying());
}

TEST(MediaPlayerAdaptor, AUrlWithAutoplayRunsEachActionBeforeItsLogLine) {
  EngineHarness h;
  TempDir site;
  // Two parts of 0.3 s make a clip of about 0.6 s, so its end comes well inside StepUntil's 20 s.
  MakeClip(site.Path() / "warmup.mp4", {.colours = {"red", "blue"}, .secondsEach = 0.3, .withAudio = true});
  tavrel::test::NginxServer web(site.Path());
  MediaPlayerMgr* mgr = MakeManager();
  MediaPlayerAdaptor& adaptor = *mgr->MediaPlayers()[0];
  std::vector<std::string> seen;  // actions and log lines, in the order they came
  const int listener = engine::Debug::AddListener([&](const std::string& message, const std::string&, engine::LogType) {
    // Lines with the word "video" are dropped so that other messages about playback do not disturb
    // the exact comparison below. The adaptor's own lines do not contain it and pass.
    if (message.find("video") == std::string::npos) seen.push_back(message);
  });
  // Hooks and log lines go into the same vector, which is what makes their relative order
  // testable.
  adaptor.OnReadyToPlay = [&] { seen.push_back("OnReadyToPlay"); };
  adaptor.OnFirstFrameReady = [&] { seen.push_back("OnFirstFrameReady"); };
  adaptor.OnFinishPlaying = [&] { seen.push_back("OnFinishPlaying"); };
  adaptor.Open(web.Url("warmup.mp4"), true);
  // Waits for the last log line and not for the last hook, because the line comes after its hook;
  // stopping at the hook could miss it.
  const bool finished = StepUntil(h, adaptor.mediaPlayer(), [&] { return !seen.empty() && seen.back() == "播放结束"; });
  // Removed before the assertion, because a failed ASSERT leaves the test at once and the listener
  // refers to the local `seen`.
  engine::Debug::RemoveListener(listener);
  ASSERT_TRUE(finished);
  EXPECT_EQ(seen, (std::vector<std::string>{"OnReadyToPlay", "加载完毕准备播放", "OnFirstFrameReady", "渲染第一帧", "OnFinishPlaying", "播放结束"}));
}

TEST(MediaPlayerAdaptor, MissingOrUnreadableMediaEndsInTheErrorLine) {
  EngineHarness h;
  TempDir dir;
  // The name looks like a video but the content is plain text, so this file can be found and still
  // not be played.
  const auto text = dir.Write("notes.mp4", "not a video at all");
  MediaPlayerMgr* mgr = MakeManager();
  MediaPlayerAdaptor& adaptor = *mgr->MediaPlayers()[0];
  // One adaptor takes all the paths in turn, so the loop also shows that a failed open does not
  // block the next one.
  for (const std::string& path : {(dir.Path() / "missing.mp4").string(), text.string(), std::string()}) {
    SCOPED_TRACE(path);
    // A fresh recorder for each path starts the count at zero, so a count of 1 belongs to this
    // path's error alone.
    tavrel::test::LogRecorder log;
    bool ready = false;
    // The hook refers to this round's `ready`, so it is set anew before each Open.
    adaptor.OnReadyToPlay = [&] { ready = true; };
    adaptor.Open(path, true);
    ASSERT_TRUE(StepUntil(h, adaptor.mediaPlayer(), [&] { return log.Count(engine::LogType::Log, "发生错误") == 1; }));
    EXPECT_FALSE(ready);
    EXPECT_FALSE(adaptor.IsPlaying());
  }
}

TEST(MediaPlayerAdaptor, SetMediaPlayerAddsAFittingDisplayAndKeepsAnExistingOnesMode) {
  EngineHarness h;
  MediaPlayerMgr* mgr = MakeManager();
  MediaPlayerAdaptor& adaptor = *mgr->MediaPlayers()[0];
  GameObject* bare = GameObject::CreateWith<engine::RectTransform>("Bare");
  GameObject* styled = GameObject::CreateWith<engine::RectTransform>("Styled");
  // A mode other than the ScaleToFit that SetMediaPlayer gives to new displays, so an overwritten
  // mode would show.
  styled->AddComponent<engine::VideoDisplay>()->SetScaleMode(engine::VideoScaleMode::StretchToFill);
  adaptor.SetMediaPlayer(&bare->GetTransform());
  adaptor.SetMediaPlayer(&styled->GetTransform());
  ASSERT_NE(bare->GetComponent<engine::VideoDisplay>(), nullptr);
  EXPECT_EQ(bare->GetComponent<engine::VideoDisplay>()->ScaleMode(), engine::VideoScaleMode::ScaleToFit);
  EXPECT_EQ(bare->GetComponent<engine::VideoDisplay>()->Player(), adaptor.mediaPlayer());
  EXPECT_EQ(styled->GetComponent<engine::VideoDisplay>()->ScaleMode(), engine::VideoScaleMode::StretchToFill);
  EXPECT_EQ(styled->GetComponent<engine::VideoDisplay>()->Player(), adaptor.mediaPlayer());
}

// A 4:3 clip on a 16:9 screen, fitted: the clip's colour of the moment in the middle, the
// clear colour in the bars at the sides.
TEST(MediaPlayerAdaptor, AFrameDrawnToPngHasTheClipsColourAtThatTime) {
  EngineHarness h(Screen(640, 360));
  TempDir frames;
  auto* png = static_cast<engine::PngBackend*>(h.Engine().AddSystem(std::make_unique<engine::PngBackend>(frames.Str())));
  png->SetClearColor({0, 0, 0, 1});
  GameObject* canvas = GameObject::CreateWith<engine::RectTransform>("Canvas");
  canvas->AddComponent<engine::Canvas>();
  // Equal to the screen size, so one canvas unit is one pixel and the coordinates checked below
  // can be read directly.
  canvas->AddComponent<engine::CanvasScaler>()->referenceResolution = {640, 360};
  GameObject* screen = GameObject::CreateWith<engine::RectTransform>("WarmupVideo");
  screen->GetTransform().SetParent(&canvas->GetTransform(), false);
  auto& rect = static_cast<engine::RectTransform&>(screen->GetTransform());
  // Anchors in opposite corners with no size difference stretch the rectangle over the whole 640 x
  // 360 canvas.
  rect.SetAnchorMin({0, 0});
  rect.SetAnchorMax({1, 1});
  rect.SetSizeDelta({0, 0});

  MediaPlayerMgr* mgr = MakeManager();
  MediaPlayerAdaptor& adaptor = *mgr->MediaPlayers()[0];
  adaptor.SetMediaPlayer(&screen->GetTransform());
  TempDir clips;
  // Red fills 0 to 1 s, lime 1 to 2 s and blue 2 to 3 s. The seek to 1.5 s lands in the middle of
  // lime, as far as possible from both changes of colour.
  const auto clip = MakeClip(clips.Path() / "colours.mp4", {.colours = {"red", "lime", "blue"}, .secondsEach = 1.0});
  bool first = false;
  adaptor.OnFirstFrameReady = [&] { first = true; };
  // Opened without autoplay, so the position stays where the seek puts it and can be compared with
  // 1.5.
  adaptor.Open(clip.string(), false);
  engine::VideoPlayer* player = adaptor.mediaPlayer();
  ASSERT_TRUE(StepUntil(h, player, [&] { return first; }));
  bool sought = false;
  // Listens on the player directly, because the adaptor has neither a hook nor a log line for the
  // end of a seek.
  player->AddListener([&](engine::VideoPlayer&, VideoEvent e, int) { sought = sought || e == VideoEvent::SeekComplete; });
  adaptor.Seek(1.5);
  // The frame of the new position can come before or after the seek's end is reported.
  const auto centreIsLime = [&] {
    const auto& t = player->GetTexture();
    // Index of the middle pixel, row times width plus column, times 4 bytes per pixel. A 320 x 240
    // frame would give (120 * 320 + 160) * 4 = 154240.
    const uint8_t* p = t->Pixels().data() + (static_cast<size_t>(t->Height() / 2) * t->Width() + t->Width() / 2) * 4;
    // The margins allow for the small colour shifts of video encoding, yet red or blue cannot pass
    // as lime.
    return p[0] < 40 && p[1] > 200 && p[2] < 40;
  };
  ASSERT_TRUE(StepUntil(h, player, [&] { return sought && centreIsLime(); }));
  EXPECT_NEAR(adaptor.GetCurrentTime(), 1.5, 0.05);
  h.Engine().Step(kFrame);  // this frame's file shows the display with that frame

  const engine::RgbaImage image = engine::ImageCodec::ReadFile(png->LastWritten());
  // Fitted to the height of 360, a 4:3 picture is 480 wide and leaves bars of (640 - 480) / 2 =
  // 80. The picture thus spans x from 80 to 560: 200 and 320 lie inside, 40 and 600 in the bars.
  // The video gets a tolerance of 24, the plain clear colour only 2.
  EXPECT_TRUE(tavrel::test::PixelNear(image, 320, 180, {0, 255, 0, 255}, 24));
  EXPECT_TRUE(tavrel::test::PixelNear(image, 200, 20, {0, 255, 0, 255}, 24)) << "inside the fitted 480x360 picture";
  EXPECT_TRUE(tavrel::test::PixelNear(image, 40, 180, {0, 0, 0, 255}, 2)) << "the bar left of it";
  EXPECT_TRUE(tavrel::test::PixelNear(image, 600, 180, {0, 0, 0, 255}, 2)) << "the bar right of it";
}

}  // namespace
}  // namespace Tavrel
