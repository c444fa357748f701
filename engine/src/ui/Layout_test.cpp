// Content-size fitters sized from texts and images, in the layout pass and at once; the small
// animator stepped by exact frame times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/Animator.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"

using namespace engine;
using tavrel::test::UiScene;

namespace {
// The cast is unchecked: the component must sit on an object whose transform is a RectTransform.
RectTransform& R(Component* c) { return static_cast<RectTransform&>(c->GetTransform()); }
}  // namespace

// Measures one letter first and uses it as the unit for the later widths, so the test holds no
// font metrics of its own.
TEST(ContentSizeFitterTest, TextWidthFollowsItsContent) {
  UiScene scene;
  auto* text = scene.Add<Text>("Label", {0, 0}, {10, 40});
  text->SetFontSize(20);
  text->SetText("A");
  auto* fitter = text->GetGameObject().AddComponent<ContentSizeFitter>();
  fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
  scene.Step();
  const float one = R(text).GetRect().width;
  EXPECT_NEAR(one, text->PreferredWidth(), 1e-3);
  EXPECT_GT(one, 0);
  EXPECT_EQ(R(text).GetRect().height, 40) << "the other axis is left alone";

  text->SetText("AAA");
  scene.Step();
  EXPECT_NEAR(R(text).GetRect().width, 3 * one, 1e-3);

  // At once, without waiting for the frame's layout pass.
  text->SetText("AA");
  // Calling the controller directly bypasses the layout queue, so the width must be right before
  // the next Step.
  fitter->SetLayoutHorizontal();
  EXPECT_NEAR(R(text).GetRect().width, 2 * one, 1e-3);
  // The fitter's own resize could mark the layout again. Counting from here, at most two more
  // rebuilds are accepted.
  const uint64_t builds = scene.System().GetStats().layoutRebuilds;
  scene.Step(2);
  EXPECT_LE(scene.System().GetStats().layoutRebuilds, builds + 2) << "settles instead of looping";
}

// A layout element's set sizes win over the content's; "not set" leaves the content's, and
// switching it off gives the content's back at the next layout.
TEST(LayoutElementTest, SetSizesOverrideTheContentsUntilUnsetOrDisabled) {
  UiScene scene;
  auto* text = scene.Add<Text>("Label", {0, 0}, {10, 40});
  text->SetFontSize(20);
  text->SetText("AAA");
  auto* fitter = text->GetGameObject().AddComponent<ContentSizeFitter>();
  fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
  fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  scene.Step();
  // Sizes from the text alone, recorded before the element exists, are the reference for both the
  // unset and the disabled case.
  const float contentWidth = R(text).GetRect().width, contentHeight = R(text).GetRect().height;
  ASSERT_GT(contentWidth, 0);

  auto* element = text->GetGameObject().AddComponent<LayoutElement>();
  // Only the width is set; the negative height is skipped by the size query, which falls back to
  // the text's height.
  element->SetPreferredSize({300, -1});
  scene.Step();
  EXPECT_EQ(R(text).GetRect().width, 300);
  EXPECT_NEAR(R(text).GetRect().height, contentHeight, 1e-3) << "height not set: the content's";

  element->SetMinSize({-5, 400});  // any negative is "not set"
  scene.Step();
  EXPECT_EQ(element->MinSize(), (Vector2{-1, 400}));
  // The preferred height is still -1, so the 400 comes from GetPreferredSize taking the larger of
  // minimum and preferred.
  EXPECT_EQ(R(text).GetRect().height, 400) << "a preferred size is at least the minimum";

  // Disabling marks the layout by itself, so one Step is enough and the fitter needs no touch.
  element->SetEnabled(false);
  scene.Step();
  EXPECT_NEAR(R(text).GetRect().width, contentWidth, 1e-3);
  EXPECT_NEAR(R(text).GetRect().height, contentHeight, 1e-3);
}

TEST(ContentSizeFitterTest, ImageTakesItsSpriteSize) {
  UiScene scene;
  auto* image = scene.Add<Image>("Icon", {0, 0}, {10, 10});
  // Unequal sides, so that a mix-up of the two axes would show.
  auto sprite = Sprite::Create(std::make_shared<Texture>(64, 32));
  image->SetSprite(sprite);
  auto* fitter = image->GetGameObject().AddComponent<ContentSizeFitter>();
  fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
  fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  scene.Step();
  EXPECT_EQ(R(image).GetRect().width, 64);
  EXPECT_EQ(R(image).GetRect().height, 32);
  // Switching the mode must shrink the height from 32 to the queried minimum, not leave the old
  // size in place.
  fitter->SetVerticalFit(ContentSizeFitter::FitMode::MinSize);
  scene.Step();
  EXPECT_EQ(R(image).GetRect().height, 0) << "an image has no minimum size";
}

TEST(AnimatorTest, DotsLoopAndRestartWhenEnabledAgain) {
  UiScene scene;
  GameObject* dots = scene.Rect("Dots", nullptr, {0, 0}, {100, 20});
  std::vector<GameObject*> dot;
  for (int i = 0; i < 3; ++i) dot.push_back(scene.Rect("d" + std::to_string(i), dots, {float(i) * 20, 0}, {10, 10}));
  AnimationClip clip;
  clip.name = "dots";
  clip.length = 1.0f;
  // The dots turn on at 0.25, 0.5 and 0.75. These values are exact in binary, so steps of 0.25
  // land on the keys without rounding.
  for (int i = 0; i < 3; ++i) clip.AddActiveTrack("d" + std::to_string(i), {{0.0f, false}, {0.25f * float(i + 1), true}});
  auto* animator = dots->AddComponent<Animator>();
  animator->AddClip(std::move(clip));
  animator->SetEnabled(false);
  animator->SetEnabled(true);  // starts the clip from its beginning

  auto shown = [&] {
    std::string s;
    for (GameObject* d : dot) s += d->ActiveSelf() ? "o" : ".";
    return s;
  };
  EXPECT_EQ(shown(), "...");
  std::vector<std::string> frames;
  // The fourth step reaches the clip's length of 1 and wraps to time 0, where all dots are off;
  // the fifth shows the first dot again.
  for (int i = 0; i < 5; ++i) {
    scene.harness.Engine().Step(0.25);
    frames.push_back(shown());
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"o..", "oo.", "ooo", "...", "o.."}));

  // The clip stands at 0.25 with one dot shown. Enabling must reset the time and apply the first
  // keys at once, since no Step follows.
  animator->SetEnabled(false);
  animator->SetEnabled(true);
  EXPECT_EQ(shown(), "...");
  EXPECT_EQ(animator->CurrentTime(), 0);
}

TEST(AnimatorTest, LinearTrackBlendsAndAOneShotClipStops) {
  UiScene scene;
  auto* image = scene.Add<Image>("Pulse", {0, 0}, {10, 10});
  AnimationClip clip;
  clip.name = "fade";
  clip.length = 1.0f;
  clip.loop = false;
  clip.AddAlphaTrack("", {{0.0f, 1.0f}, {1.0f, 0.0f}});
  auto* animator = image->GetGameObject().AddComponent<Animator>();
  animator->AddClip(std::move(clip));
  EXPECT_TRUE(animator->Play("fade"));
  // A failed Play must not disturb the running clip: the alpha checks below still expect the fade.
  EXPECT_FALSE(animator->Play("missing"));
  scene.harness.Engine().Step(0.25);
  // A quarter of the way from 1 to 0 is 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(image->GetColor().a, 0.75f);
  // The total of 1.25 overshoots the length of 1. A clip that wrapped would be back at 0.75; this
  // one must hold its last key, 0.
  scene.harness.Engine().Step(1.0);
  EXPECT_FLOAT_EQ(image->GetColor().a, 0.0f);
  EXPECT_FALSE(animator->IsPlaying());
}
