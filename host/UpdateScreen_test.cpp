// The update screen and the consent screen on the scene the host builds: fitting to the screen,
// the bar, the file list, the size watch, the loading phase, and the consent screen's flow
// driven by pointer clicks on the drawn buttons, with the bridge's calls recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/UpdateScreenTestWorld.h"
#include "device/HandleSDK.h"
#include "engine/Application.h"
#include "engine/plugin/PluginMessages.h"
#include "engine/plugin/RecordingBackend.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "update/AgreeMentPanelPre.h"

using Common::AppConfig;
using engine::RectTransform;
using tavrel::screentest::ScreenWorld;

namespace {

// The cast is unchecked, so `go` must be non-null and carry a RectTransform.
RectTransform& Rect(engine::GameObject* go) { return static_cast<RectTransform&>(go->GetTransform()); }
// Reads the slider itself, so a test sees the value the bar is drawn with. The path must exist:
// Find gives null for a missing one and the result is used directly.
float Bar(ScreenWorld& w) { return w.Find("ChildObj/Launcher/Loading_Bg/Slider")->GetComponent<engine::Slider>()->Value(); }
std::string Status(ScreenWorld& w) { return w.Find("ChildObj/Launcher/DesText")->GetComponent<engine::Text>()->GetText(); }

}  // namespace

// Each row builds a fresh world at one screen size and compares the fitted canvas with worked-out
// numbers. At 1440x1080 the width is matched (match 0): the scale is 1440/1920 = 0.75, so the
// canvas is 1920 wide and 1080/0.75 = 1440 high. At 2560x1080 the height is matched (match 1) and
// the canvas keeps 2560x1080.
TEST(UpdateScreenFit, MasksScalersAndVersionTextFollowTheAspectRatio) {
  const struct {
    int w, h;
    float width, height, match;
    bool masks;
    // The narrow row's masks are (1440 - 1080) / 2 = 180 high and 1920 + 4 wide, the wide row's
    // 1080 + 4 high. The version text keeps its distance from the 1080-high picture: anchored at
    // mid-height in the narrow row it sits at 540 - 40.5 = 499.5. In the wide row it moves left by
    // the mask's width, -142 - 30 = -172.
    engine::Vector2 maskSize, version, versionAnchor;
  } cases[] = {
      {1920, 1080, 1920, 1080, 1, false, {}, {-142, -40.5f}, {1, 1}},
      {2560, 1080, 2560, 1080, 1, true, {30, 1084}, {-172, -40.5f}, {1, 1}},
      {1440, 1080, 1920, 1440, 0, true, {1924, 180}, {-142, 499.5f}, {1, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // Consent is given beforehand, so no popup comes between the start and the fitting.
    ScreenWorld w(0, c.w, c.h, true);
    w.ShowAndStart();
    ASSERT_TRUE(w.screen->IsAdapted());
    EXPECT_FLOAT_EQ(w.screen->Width(), c.width);
    EXPECT_FLOAT_EQ(w.screen->Height(), c.height);
    EXPECT_FLOAT_EQ(AppConfig::CanvasWidth(), c.width);
    EXPECT_FLOAT_EQ(AppConfig::CanvasHeight(), c.height);
    EXPECT_EQ(w.screen->GetGameObject().GetComponent<engine::CanvasScaler>()->MatchWidthOrHeight(), c.match);
    // The pool's canvas is separate from the screen's, so its scaler has to receive the same match
    // value or the backgrounds would be scaled differently.
    EXPECT_EQ(w.pool->GetComponent<engine::CanvasScaler>()->MatchWidthOrHeight(), c.match);
    EXPECT_TRUE(w.pool->ActiveSelf()) << "the pool is shown once the screen is fitted";
    EXPECT_TRUE(w.Shown("ChildObj"));
    for (const char* mask : {"ChildObj/Mask0", "ChildObj/Mask1"}) {
      EXPECT_EQ(w.Shown(mask), c.masks) << mask;
      if (c.masks) {
        EXPECT_NEAR(Rect(w.Find(mask)).SizeDelta().x, c.maskSize.x, 1e-3) << mask;
        EXPECT_NEAR(Rect(w.Find(mask)).SizeDelta().y, c.maskSize.y, 1e-3) << mask;
        EXPECT_EQ(Rect(w.Find(mask)).AnchoredPosition3D().x, 0) << mask;
      }
    }
    // Only the pivot coordinate that differs between the two layouts is compared: 2560/1080 = 2.37
    // counts as wide, 1920/1440 = 1.33 does not. The 1920x1080 row is also above 1.77 but has no
    // masks, so it never gets here.
    if (c.masks) {
      const bool wide = c.width / c.height > 1.77f;
      EXPECT_EQ(Rect(w.Find("ChildObj/Mask0")).Pivot().x, wide ? 0.0f : 0.5f);
      EXPECT_EQ(Rect(w.Find("ChildObj/Mask1")).Pivot().y, wide ? 0.5f : 0.0f);
    }
    RectTransform& version = Rect(w.Find("ChildObj/Launcher/VerText"));
    EXPECT_NEAR(version.AnchoredPosition3D().x, c.version.x, 1e-3);
    EXPECT_NEAR(version.AnchoredPosition3D().y, c.version.y, 1e-3);
    EXPECT_EQ(version.AnchorMin().x, c.versionAnchor.x);
    EXPECT_EQ(version.AnchorMin().y, c.versionAnchor.y);
  }
}

// Pins the threshold for refitting by counting fittings instead of only comparing sizes, so a
// refit that gives the same numbers would still be noticed.
TEST(UpdateScreenFit, AChangeOf100PixelsRefitsAtTheEndOfThatFrameAnd99DoesNot) {
  ScreenWorld w(0, 1920, 1080, true);
  w.ShowAndStart();
  // The start has already fitted the screen, so later counts are taken relative to this one.
  const int64_t fitted = w.screen->Adaptions();
  engine::Screen::SetResolution(1920 + 99, 1080);
  w.Step(3);
  EXPECT_EQ(w.screen->Adaptions(), fitted);
  EXPECT_FLOAT_EQ(w.screen->Width(), 1920);
  // This is one pixel more than the size before it, yet it refits, because the difference is taken
  // from the last fitted width: 2020 - 1920 = 100. Comparing with the previous frame's size would
  // miss a slow drag of the window.
  engine::Screen::SetResolution(1920 + 100, 1080);
  w.Step(1);
  EXPECT_EQ(w.screen->Adaptions(), fitted + 1) << "once, in the frame it was seen";
  EXPECT_NEAR(w.screen->Width(), 2020, 1e-3);
  // Further frames at the same size must not fit again: 2020 has become the width that changes are
  // measured from.
  w.Step(3);
  EXPECT_EQ(w.screen->Adaptions(), fitted + 1);
  // Height alike, measured from the last fitting.
  engine::Screen::SetResolution(2020, 1080 + 100);
  w.Step(1);
  EXPECT_EQ(w.screen->Adaptions(), fitted + 2);
}

TEST(UpdateScreenStart, WaitsAQuarterSecondThenStartsTheCheckOrTheConsentScreen) {
  ScreenWorld w(0, 1920, 1080, true);
  int completions = 0;
  // Set before the screen is shown, because on the desktop completion comes as part of the start
  // and a later callback would miss it.
  w.screen->SetCompleteAC([&] { ++completions; });
  // ShowAndStart would step 20 frames, past the delay, so the screen is activated by hand here.
  w.screen->GetGameObject().SetActive(true);
  w.Step(14);  // 14/60 s: not yet
  EXPECT_FALSE(w.screen->IsAdapted());
  EXPECT_FALSE(w.Shown("ChildObj"));
  EXPECT_FALSE(w.pool->ActiveSelf());
  EXPECT_EQ(Status(w), "检查更新中");
  EXPECT_TRUE(w.Find("ChildObj/Launcher/DesText/Dian")->ActiveSelf()) << "the dots are started while it waits";
  w.Step(3);
  EXPECT_TRUE(w.screen->IsAdapted());
  // The desktop checks nothing: the content as packed is current at once.
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Status(w), "下载完成！");
  EXPECT_FLOAT_EQ(Bar(w), 1.0f);
  EXPECT_FALSE(w.Shown("ChildObj/Launcher/DesText/Dian"));
  EXPECT_FALSE(w.Shown("ObjPopup"));
}

// Drives the loading phase by hand, without a download: first the bar's arithmetic, then the file
// list, then closing.
TEST(UpdateScreenLoading, TheBarRampsEachStepAndTheListShowsFilesInProgress) {
  ScreenWorld w(0, 1920, 1080, true);
  w.ShowAndStart();
  // The 4 is the number of steps the bar is divided by in the values below.
  w.screen->StartLoad(4);
  EXPECT_EQ(Status(w), "玩命加载中");
  EXPECT_FLOAT_EQ(Bar(w), 0.0f);
  w.screen->SetHotLoading();
  // The bar shows (count + ramp) / total. Ten frames bring the ramp to 10 * 0.03 = 0.3, hence 2.3
  // / 4 = 0.575. After 30 more it would be 1.2 but stops at 1, hence 3 / 4 = 0.75, so the bar
  // never runs ahead into a step that has not been reported.
  w.screen->UpdateCount(2);
  w.Step(10);  // 10 ramp steps of 0.03
  EXPECT_NEAR(Bar(w), (2 + 0.3f) / 4, 1e-4);
  w.screen->UpdateCount(1);
  EXPECT_EQ(w.screen->Count(), 2) << "a lower count changes nothing";
  w.Step(30);
  EXPECT_NEAR(Bar(w), 3.0f / 4, 1e-4) << "one step's share at most";

  w.screen->AddFileMapP("Data/1003/10031");
  w.screen->AddFileMapP("Data/1003/10032");
  // "done" and "odd" end at 1.0 and 1.5, and neither may appear in the list, which shows files
  // still in progress.
  w.screen->AddFileMapP("done");
  w.screen->AddFileMapP("odd");
  w.screen->UpdateFileMapP("Data/1003/10031", 0.4567f);
  w.screen->UpdateFileMapP("Data/1003/10032", 0.05f);
  w.screen->UpdateFileMapP("done", 1.0f);
  w.screen->UpdateFileMapP("odd", 1.5f);
  // Progress for a file that was not added must not create an entry; -1 is the answer for an
  // unknown name.
  w.screen->UpdateFileMapP("never added", 0.5f);
  EXPECT_EQ(w.screen->FileProgress("never added"), -1.0f);
  // Gives the list time to be rebuilt, as it does not have to follow each update at once. It is
  // built while its view is still hidden, which the checks further down confirm.
  w.Step(40);
  EXPECT_EQ(w.screen->FileListText(), "加载 Data/1003/10031  45.67%\n加载 Data/1003/10032  5.00%\n");
  EXPECT_EQ(w.Find("ChildObj/Launcher/ScrollView/Viewport/Content/Text")->GetComponent<engine::Text>()->GetText(),
            w.screen->FileListText());
  w.screen->AddFileMapP("Data/1003/10031");
  EXPECT_EQ(w.screen->FileProgress("Data/1003/10031"), 0.0f) << "added again: from 0";

  // The list's button shows and hides it.
  EXPECT_FALSE(w.Shown("ChildObj/Launcher/ScrollView"));
  // This works because the world's constructor sets IsRelease to false; the release test below
  // covers the other case.
  w.Click("ChildObj/DoubleBtn");
  EXPECT_TRUE(w.Shown("ChildObj/Launcher/ScrollView"));
  w.Click("ChildObj/DoubleBtn");
  EXPECT_FALSE(w.Shown("ChildObj/Launcher/ScrollView"));

  int closed = 0;
  // HandleAc is static and the lambda refers to a local, so it matters that Complete leaves it
  // empty before this test returns.
  Common::CoroutineHelper::HandleAc = [&] { ++closed; };
  w.screen->Complete();
  EXPECT_FALSE(Common::CoroutineHelper::HandleAc);
  EXPECT_FALSE(w.screen->GetGameObject().ActiveSelf());
  EXPECT_FALSE(w.screen->IsHotLoading());
}

// Counts list builds as well as reading the text, since an empty text alone would not show that
// the work was skipped.
TEST(UpdateScreenLoading, AReleaseBuildNeverBuildsTheListAndItsButtonDoesNothing) {
  ScreenWorld w(0, 1920, 1080, true);
  // Has to follow the world's construction, which sets the flag to false. The world's destructor
  // sets it back, so other tests are not affected.
  AppConfig::IsRelease = true;
  w.ShowAndStart();
  w.screen->StartLoad(2);
  w.screen->SetHotLoading();
  w.screen->AddFileMapP("Data/1003/10031");
  w.screen->UpdateFileMapP("Data/1003/10031", 0.5f);
  // Longer than the 40 frames after which the test above finds its list built.
  w.Step(60);
  EXPECT_EQ(w.screen->FileListBuilds(), 0);
  EXPECT_EQ(w.screen->FileListText(), "");
  // The button is still shown and takes the click, since Click asserts that it is active; only its
  // effect is missing.
  w.Click("ChildObj/DoubleBtn");
  EXPECT_FALSE(w.screen->IsOpen());
  EXPECT_FALSE(w.Shown("ChildObj/Launcher/ScrollView"));
}

// Holds both files at half so the bar can be examined at a standstill, feeds it values that would
// lower it, then lets the download finish.
TEST(UpdateScreenDownload, TheBarFollowsTheFilesAndNeverMovesBack) {
  // Declared before the world and so destroyed after it: the server outlives the downloads that
  // use it. The held replies stop at 20000 of 40000 and 10000 of 20000 bytes.
  tavrel::screentest::HeldContentServer content({{"pack/a", std::string(40000, 'a')}, {"pack/b", std::string(20000, 'b')}}, 0.5);
  ScreenWorld w(1, 1920, 1080, true, content.Base());
  // Needs the world's streaming folder, so it follows the constructor, and must come before the
  // start, when the versions are compared.
  tavrel::screentest::HeldContentServer::PackInner(w.harness);
  int completions = 0;
  w.screen->SetCompleteAC([&] { ++completions; });
  w.ShowAndStart();
  // Waits on a condition instead of a frame count, as real transfers take an unknown number of
  // frames. The limit is a little under 0.5 to allow for rounding.
  ASSERT_TRUE(tavrel::test::web::StepUntil(w.harness.Engine(), [&] { return Bar(w) >= 0.49f; }))
      << Status(w) << " at " << Bar(w);
  EXPECT_EQ(Status(w), "资源包下载中");
  EXPECT_TRUE(w.screen->Check().IsRunning());
  EXPECT_NEAR(Bar(w), 0.5f, 0.01f) << "half of each file";
  // A file that fails starts again from 0: the bar stays.
  const float before = Bar(w);
  // The map's keys are the full download URLs, not the relative paths. With both files at 0 the
  // plain sum would put the bar at 0, so only the rule that it never moves back keeps it at about
  // 0.5.
  for (const char* file : {"pack/a", "pack/b"}) w.screen->UpdateFileMapP(content.Base() + "/Android/1/Data/" + file, 0.0f);
  w.Step(1);
  EXPECT_GE(Bar(w), before);
  // Values outside 0..1 are left out of the sum.
  w.screen->UpdateFileMapP(content.Base() + "/Android/1/Data/pack/a", 1.5f);
  w.Step(1);
  EXPECT_GE(Bar(w), before);
  EXPECT_LE(Bar(w), 1.0f);
  // The held halves are sent now, so both files can finish and the completion callback can run.
  content.server.Release();
  ASSERT_TRUE(tavrel::test::web::StepUntil(w.harness.Engine(), [&] { return completions == 1; })) << Status(w);
  EXPECT_EQ(Status(w), "下载完成！");
  EXPECT_FLOAT_EQ(Bar(w), 1.0f);
  EXPECT_EQ(w.screen->FileProgress(content.Base() + "/Android/1/Data/pack/a"), -1.0f) << "the map is cleared for the loading";
}

// Uses platform code 2 and the matching "IOS" folder, where the download waits for the user's
// confirmation.
TEST(UpdateScreenDownload, TheSizePromptShowsTheTotalAndItsConfirmButtonStartsTheDownload) {
  // 3 << 20 is 3145728 bytes, exactly 3 * 1024 * 1024, so the prompt must read "3MB" without
  // rounding.
  tavrel::screentest::HeldContentServer content({{"1003/10031", std::string(3 << 20, 'a')}}, 0.5, "IOS");
  ScreenWorld w(2, 1920, 1080, true, content.Base());
  tavrel::screentest::HeldContentServer::PackInner(w.harness);
  w.ShowAndStart();
  ASSERT_TRUE(tavrel::test::web::StepUntil(w.harness.Engine(), [&] { return w.Shown("ObjPopup/DownloadPopup"); })) << Status(w);
  EXPECT_EQ(w.Find("ObjPopup/DownloadPopup/Bg/SizeTxt")->GetComponent<engine::Text>()->GetText(), "3MB");
  EXPECT_TRUE(w.Shown("UICamera2")) << "the second camera is up with the prompt";
  EXPECT_FALSE(w.Shown("ObjPopup/AgreeMentPanel"));
  // The status still names the check: nothing is downloaded until the prompt is confirmed.
  EXPECT_EQ(Status(w), "检查更新中");
  w.Click("ObjPopup/DownloadPopup/Bg/ConfirmBtn");
  EXPECT_FALSE(w.Shown("ObjPopup"));
  EXPECT_FALSE(w.Shown("UICamera2"));
  EXPECT_EQ(Status(w), "资源包下载中");
  // The file is held at half its bytes, so the check cannot have finished and this result does not
  // depend on timing.
  EXPECT_TRUE(w.screen->Check().IsRunning());
  // Ends the hold before the world, and then the server, are destroyed.
  content.server.Release();
}

// ---- the consent screen ---------------------------------------------------------------------

namespace {

// Puts a recording backend in place of the platform bridge, so tests can read which native calls
// the consent screen makes. Each test gets a new fixture and with it a new recorder.
class ConsentScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The message queue and the backend are global, so messages left by an earlier test are
    // dropped before the new backend goes in.
    engine::plugin::PluginMessages::Clear();
    engine::plugin::Plugin::SetBackend(fake);
  }
  // Detaches the recorder so that tests outside this fixture do not report to it.
  void TearDown() override { engine::plugin::Plugin::SetBackend(nullptr); }
  // The world with the bridge in its scene, its start-up calls forgotten.
  std::unique_ptr<ScreenWorld> World(int platform, bool firstStart, bool privacy) {
    // Built without consent so that each flag can be set on its own. The flags are set after
    // construction, because the constructor resets AppConfig.
    auto w = std::make_unique<ScreenWorld>(platform, 1920, 1080, false);
    if (firstStart) AppConfig::SetIsFirstStart(true);
    if (privacy) AppConfig::SetIsAgreeToPrivacy(true);
    // The bridge's object carries the receiver name HandleSDK declares, and the single frame lets
    // its start-up calls happen before they are cleared.
    engine::GameObject::Create(Common::HandleSDK::kReceiverName)->AddComponent<Common::HandleSDK>();
    w->Step(1);
    fake->ClearCalls();
    return w;
  }
  // Matches a part of the recorded text and keeps the order of the calls, which the link test
  // relies on.
  std::vector<std::string> CallsWith(const std::string& part) const {
    std::vector<std::string> out;
    for (const std::string& c : fake->Calls())
      if (c.find(part) != std::string::npos) out.push_back(c);
    return out;
  }
  std::shared_ptr<engine::plugin::RecordingBackend> fake = std::make_shared<engine::plugin::RecordingBackend>();
};

}  // namespace

// With codes 0 and 1, Popup2 asks for the privacy flag and Popup1 for the first-start flag, in
// that order, and a flag already set skips its popup. For example {1, true, false} shows only
// Popup2. Code 2 shows at most Popup1 and leaves the privacy flag false.
TEST_F(ConsentScreen, PlatformCodesAndFlagsTable) {
  const struct {
    int platform;
    bool firstStart, privacy;
    std::vector<const char*> popups;  // shown in turn, each agreed to by a click
    bool firstAfter, privacyAfter;
  } cases[] = {
      {0, false, false, {"Popup2", "Popup1"}, true, true}, {1, false, false, {"Popup2", "Popup1"}, true, true},
      {1, true, false, {"Popup2"}, true, true},            {1, false, true, {"Popup1"}, true, true},
      {0, true, true, {}, true, true},                     {2, false, false, {"Popup1"}, true, false},
      {2, true, false, {}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("platform " + std::to_string(c.platform) + ", flags " + std::to_string(c.firstStart) + std::to_string(c.privacy));
    // The world belongs to one pass of the loop, so the previous row's engine is gone before the
    // next is built.
    auto w = World(c.platform, c.firstStart, c.privacy);
    w->ShowAndStart();
    const std::string consent = "ObjPopup/AgreeMentPanel/";
    for (const char* popup : c.popups) {
      ASSERT_TRUE(w->Shown(consent + popup));
      EXPECT_FALSE(w->Shown(consent + (std::string(popup) == "Popup1" ? "Popup2" : "Popup1")));
      EXPECT_FALSE(w->Shown("ChildObj/Launcher/DesText")) << "status and bar hidden behind the consent screen";
      EXPECT_EQ(w->screen->Check().GetState(), Tavrel::UpdateCheck::State::Waiting) << "no check before the last agree";
      // Click also steps a few frames, enough for the next popup or the check to appear before the
      // next assertion.
      w->Click(consent + popup + "/AgreeBtn");
    }
    EXPECT_FALSE(w->Shown("ObjPopup/AgreeMentPanel"));
    EXPECT_TRUE(w->Shown("ChildObj/Launcher/DesText")) << "the check has begun";
    EXPECT_EQ(AppConfig::IsFirstStart(), c.firstAfter);
    EXPECT_EQ(AppConfig::IsAgreeToPrivacy(), c.privacyAfter);
    // Agreeing must not send the bridge the call that the exit button makes.
    EXPECT_TRUE(CallsWith("Finish").empty());
  }
}

// A failed write may cost the user a repeated question at the next start, but must not keep them
// on the consent screen now.
TEST_F(ConsentScreen, AnAnswerThatCannotBeRememberedStillLetsTheUserIn) {
  auto w = World(1, false, false);
  // Folders in both flags' places: neither file can be written.
  for (const char* flag : {"/FirstStart.bin/inside", "/AgreeToPrivacy.bin/inside"})
    std::filesystem::create_directories(engine::Application::PersistentDataPath() + flag);
  tavrel::test::LogRecorder log;
  w->ShowAndStart();
  for (const char* popup : {"Popup2", "Popup1"}) {
    ASSERT_TRUE(w->Shown(std::string("ObjPopup/AgreeMentPanel/") + popup));
    w->Click(std::string("ObjPopup/AgreeMentPanel/") + popup + "/AgreeBtn");
  }
  EXPECT_FALSE(w->Shown("ObjPopup/AgreeMentPanel"));
  EXPECT_TRUE(w->Shown("ChildObj/Launcher/DesText")) << "the check has begun";
  // Each popup fails to store its own flag, so two answers give two of each message.
  EXPECT_EQ(log.Count(engine::LogType::Error, "is not remembered (cannot write the flag file"), 2);
  EXPECT_EQ(log.Count(engine::LogType::Error, "it is asked again at the next start"), 2);
}

TEST_F(ConsentScreen, LinksOpenThePagesAndExitEndsTheAppWithoutAFlag) {
  for (const char* popup : {"Popup1", "Popup2"}) {
    SCOPED_TRACE(popup);
    const bool second = std::string(popup) == "Popup2";
    // Popup1 comes first only when privacy is already agreed to; with neither flag set, Popup2
    // does. The first-start flag is false in both passes.
    auto w = World(1, second ? false : false, !second);
    w->ShowAndStart();
    const std::string at = std::string("ObjPopup/AgreeMentPanel/") + popup + "/";
    ASSERT_TRUE(w->Shown(at + "AgreeBtn"));
    if (second) {
      // Each byte of the UTF-8 text outside plain letters becomes %XX, so the two Chinese
      // characters give six groups while "Tavrel" stays as it is.
      const std::string encoded = Tavrel::AgreeMentPanelPre::PercentEncode("Tavrel拳击");
      EXPECT_EQ(encoded, "Tavrel%E6%8B%B3%E5%87%BB");
      const std::string user = "https://agreement.example.com/mk_agreement/index.html#/user?appName=" + encoded + "APP";
      const std::string privacy = "https://agreement.example.com/mk_agreement/index.html#/privacy?appName=" + encoded + "APP";
      // The click order fixes the indexes below: 0 and 1 are the user agreement, 2 and 3 the
      // privacy page.
      for (const char* link : {"UserBtn1", "UserBtn2", "PrivacyBtn1", "PrivacyBtn2"}) w->Click(at + link);
      const auto opened = CallsWith("accessBrowser");
      // Asserted, not expected, because the lines below index all four entries.
      ASSERT_EQ(opened.size(), 4u);
      EXPECT_NE(opened[0].find("\"用户协议\", String \"" + user + "\""), std::string::npos) << opened[0];
      EXPECT_NE(opened[1].find(user), std::string::npos);
      EXPECT_NE(opened[2].find("\"隐私协议\", String \"" + privacy + "\""), std::string::npos) << opened[2];
      EXPECT_NE(opened[3].find(privacy), std::string::npos);
      EXPECT_TRUE(w->Shown(at + "AgreeBtn")) << "the consent screen stays";
      EXPECT_FALSE(AppConfig::IsAgreeToPrivacy());
      EXPECT_FALSE(AppConfig::IsFirstStart());
    }
    w->Click(at + "ExitBtn");
    EXPECT_EQ(CallsWith("Finish").size(), 1u);
    EXPECT_TRUE(engine::Application::QuitRequested());
    // Both flags must be as World left them: first start false, and privacy true only in the
    // Popup1 pass, which began with it set.
    EXPECT_EQ(AppConfig::IsFirstStart(), false);
    EXPECT_EQ(AppConfig::IsAgreeToPrivacy(), !second);
  }
}

// Checks only that the scale lies between its ends midway, so the easing curve may change without
// breaking this test.
TEST_F(ConsentScreen, HoverGrowsAButtonTo115InHalfASecondAndLeavingShrinksIt) {
  auto w = World(1, false, false);
  w->ShowAndStart();
  engine::GameObject* agree = w->Find("ObjPopup/AgreeMentPanel/Popup2/AgreeBtn");
  ASSERT_NE(agree, nullptr);
  const auto corners = Rect(agree).GetWorldCorners();
  // Only moves the pointer, since Click would press the button and agree. The middle is taken from
  // two opposite corners before the button grows.
  engine::UISystem::Get().Input().MoveMouse({(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f});
  w->Step(15);
  const float midway = agree->GetTransform().LocalScale().x;
  EXPECT_GT(midway, 1.0f);
  EXPECT_LT(midway, 1.15f);
  // 15 + 20 frames are 35/60 = 0.583 s, just past the half second, so the growth has ended.
  w->Step(20);
  EXPECT_NEAR(agree->GetTransform().LocalScale().x, 1.15f, 1e-4);
  EXPECT_NEAR(agree->GetTransform().LocalScale().y, 1.15f, 1e-4);
  // A point near the screen's corner, well off the button.
  engine::UISystem::Get().Input().MoveMouse({5, 5});
  w->Step(35);
  EXPECT_NEAR(agree->GetTransform().LocalScale().x, 1.0f, 1e-4);
}
