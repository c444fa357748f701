// The tween facade, stepped frame by frame: every animation reaches its end value at its end
// time (and shapes come back to rest), texts are written out, play controls act by target,
// and the chaining helpers keep their handles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Gradient.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "util/UtilityScript.h"

using namespace engine;
using Common::AxisConstraint;
using Common::RotateMode;
using Common::ScrambleMode;
using Common::UtilityScript;
using tavrel::test::EngineHarness;
using tavrel::test::LogRecorder;

namespace {

// A quarter and a half second have exact binary values, so two frames add up to the end time with
// no rounding left over.
constexpr double kQuarter = 0.25;
constexpr float kTime = 0.5f;  // every tween below: two quarter frames

using Values = std::vector<float>;
// The Of overloads flatten engine types into plain floats, so one Near and one Show serve
// positions, sizes, colours and rotations alike.
Values Of(Vector3 v) { return {v.x, v.y, v.z}; }
Values Of(Vector2 v) { return {v.x, v.y}; }
Values Of(Color c) { return {c.r, c.g, c.b, c.a}; }
// A rotation by where it turns the forward and the up axes.
Values Of(Quaternion q) {
  // Comparing turned axes avoids comparing quaternion components, where q and -q are the same
  // rotation but differ in sign. Forward alone would miss a roll about itself, so up is taken as
  // well.
  const Vector3 f = q * Vector3{0, 0, 1}, u = q * Vector3{0, 1, 0};
  return {f.x, f.y, f.z, u.x, u.y, u.z};
}

// Lists of different length are unequal. Otherwise each pair may differ by up to 0.001, an
// absolute tolerance that absorbs float error in rotations and eased values.
bool Near(const Values& a, const Values& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i] - b[i]) > 1e-3f) return false;
  return true;
}

// Each number is followed by a space, which is why the messages built from it continue straight
// with the next word.
std::string Show(const Values& v) {
  std::string s;
  for (float f : v) s += std::to_string(f) + " ";
  return s;
}

// SetUp builds one scene object per kind of target, and the tests animate them by stepping the
// harness. The harness is a member, so it exists before SetUp creates the first object. The
// pointers are plain references into the scene, and nothing in the fixture deletes them.
class UtilityTweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = GameObject::Create("Parent");
    // The parent stands off the origin so that world and local positions of the mover differ:
    // local {0, 0, 0} is world {10, 0, 0}. A world move that wrote the local position would miss
    // its expected end.
    parent->GetTransform().SetPosition({10, 0, 0});
    mover = GameObject::Create("Mover");
    mover->GetTransform().SetParent(&parent->GetTransform(), false);
    cam = GameObject::Create("Camera")->AddComponent<Camera>();
    // Creating the object with a RectTransform as its transform is what makes the static_cast on
    // the next line valid.
    GameObject* ui = GameObject::CreateWith<RectTransform>("Ui");
    rect = static_cast<RectTransform*>(&ui->GetTransform());
    image = ui->AddComponent<Image>();
    outline = ui->AddComponent<Outline>();
    group = ui->AddComponent<CanvasGroup>();
    layout = ui->AddComponent<LayoutElement>();
    light = GameObject::Create("Light")->AddComponent<Light>();
    // DOPixelRect depends on this size: the pixel rectangle {0, 300, 400, 300} divided by 800 x
    // 600 gives the expected {0, 0.5, 0.5, 0.5}.
    Screen::SetResolution(800, 600);
    GameObject* label = GameObject::CreateWith<RectTransform>("Label");
    text = label->AddComponent<engine::Text>();
    slider = GameObject::CreateWith<RectTransform>("Slider")->AddComponent<Slider>();
  }

  // Every target back where the table's rows start from.
  void Reset() {
    // The rows share their targets, so leftovers would spoil later ones: DOLocalMoveX expects {4,
    // 0, 0}, but after DOLocalMove to {1, 2, 3} it would end at {4, 2, 3}. A new row that animates
    // another property needs that property put back here too.
    Transform& t = mover->GetTransform();
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalRotation(Quaternion::Identity());
    t.SetLocalScale(Vector3::One());
    // The camera rests away from the origin, so a shake that came back to zero instead of to its
    // starting place would fail.
    cam->GetTransform().SetLocalPosition({0, 0, -10});
    cam->GetTransform().SetLocalRotation(Quaternion::Identity());
    cam->orthographicSize = 5;
    cam->nearClipPlane = 0.3f;
    cam->rect = {0, 0, 1, 1};
    light->shadowStrength = 1;
    layout->SetMinSize({-1, -1});
    layout->SetPreferredSize({-1, -1});
    layout->SetFlexibleSize({0, 0});
    rect->SetAnchoredPosition3D({0, 0, 0});
    rect->SetSizeDelta({100, 100});
    image->SetColor(Color::White());
    image->SetFillAmount(1);
    outline->SetEffectColor({0, 0, 0, 1});
    outline->SetEffectDistance({1, -1});
    group->SetAlpha(1);
    text->SetText("");
    slider->SetValue(0);
  }

  // Test time moves through this call: n frames of a quarter second each, so a 0.5 second tween
  // takes Quarters(2).
  void Quarters(int n) { harness.StepFrames(n, kQuarter); }
  Transform* T() { return &mover->GetTransform(); }

  EngineHarness harness;
  GameObject* parent = nullptr;
  GameObject* mover = nullptr;
  Camera* cam = nullptr;
  RectTransform* rect = nullptr;
  Image* image = nullptr;
  Outline* outline = nullptr;
  CanvasGroup* group = nullptr;
  LayoutElement* layout = nullptr;
  Light* light = nullptr;
  engine::Text* text = nullptr;
  Slider* slider = nullptr;
};

// One animation of the table. `start` creates the tween and `probe` reads the animated value
// afresh each time it is called, since the loop calls it both halfway and at the end. `end` must
// have as many floats as `probe` returns, or Near fails whatever the values are.
struct Row {
  const char* name;
  std::function<Tween()> start;
  std::function<Values()> probe;
  Values end;
};

// The table below pairs each animation with a probe and an end value, and the loop after it runs
// them one at a time for two quarter frames.
TEST_F(UtilityTweenTest, EveryAnimationReachesItsEndAtTheEndTime) {
  // The probes capture the fixture and read through it when called, so they see the state of that
  // moment and not that of the table's construction.
  auto pos = [this] { return Of(T()->Position()); };
  auto local = [this] { return Of(T()->LocalPosition()); };
  auto rot = [this] { return Of(T()->Rotation()); };
  auto scale = [this] { return Of(T()->LocalScale()); };
  auto camPos = [this] { return Of(cam->GetTransform().LocalPosition()); };
  auto camRot = [this] { return Of(cam->GetTransform().LocalRotation()); };
  auto anchored = [this] { return Of(rect->AnchoredPosition()); };
  // These are the resting values that punches and shakes must come back to: no offset, no turn and
  // a scale of one.
  const Values rest = {0, 0, 0}, ahead = Of(Quaternion::Identity()), unit = {1, 1, 1};
  // A quarter turn about y takes forward from +z to +x. Several rows reach this same pose by
  // different rotation modes.
  const Values right = Of(Quaternion::Euler(0, 90, 0));
  // Red at 0 and blue at 1 with constant alpha, so the tween has to end on blue and must not show
  // it halfway.
  Gradient redToBlue({{Color{1, 0, 0, 1}, 0}, {Color{0, 0, 1, 1}, 1}}, {{1, 0}});

  // Adding a row takes a start state from Reset, a tween of kTime and an end value that the
  // animation does not already show after one quarter frame.
  const Row rows[] = {
      // transforms
      {"DOMove",
       [&] {
         // The target is a world position. Under the parent at x = 10 the mover's local position
         // ends at {-9, 2, 3}.
         return UtilityScript::DOMove(T(), {1, 2, 3}, kTime);
       },
       pos,
       {1, 2, 3}},
      {"DOMoveX", [&] { return UtilityScript::DOMoveX(T(), 4, kTime); }, pos, {4, 0, 0}},
      {"DOMoveY", [&] { return UtilityScript::DOMoveY(T(), 5, kTime); }, pos, {10, 5, 0}},
      {"DOMoveZ", [&] { return UtilityScript::DOMoveZ(T(), 6, kTime); }, pos, {10, 0, 6}},
      {"DOLocalMove",
       [&] {
         // The same numbers as for DOMove, but probed in the parent's space; in the world the
         // mover ends at {11, 2, 3}.
         return UtilityScript::DOLocalMove(T(), {1, 2, 3}, kTime);
       },
       local,
       {1, 2, 3}},
      {"DOLocalMoveX", [&] { return UtilityScript::DOLocalMoveX(T(), 4, kTime); }, local, {4, 0, 0}},
      {"DOLocalMoveY", [&] { return UtilityScript::DOLocalMoveY(T(), 5, kTime); }, local, {0, 5, 0}},
      {"DOLocalMoveZ", [&] { return UtilityScript::DOLocalMoveZ(T(), 6, kTime); }, local, {0, 0, 6}},
      {"DOLocalJump",
       [&] {
         // The jump has to land: the end is the target with y back at 0. Halfway, x has not
         // reached 2 yet, which tells the two moments apart even if y happens to be 0.
         return UtilityScript::DOLocalJump(T(), {2, 0, 0}, 3, 2, kTime);
       },
       local,
       {2, 0, 0}},
      {"DORotate Fast",
       [&] {
         return UtilityScript::DORotate(T(), {0, 90, 0}, kTime);
       },
       rot, right},
      {"DORotate FastBeyond360",
       [&] {
         // 450 degrees is one full turn plus 90, so it ends in the same pose as the plain 90
         // degree row.
         return UtilityScript::DORotate(T(), {0, 450, 0}, kTime, RotateMode::FastBeyond360);
       },
       rot, right},
      {"DORotate WorldAxisAdd",
       [&] {
         // The added turn starts from no rotation, so adding 90 degrees ends at the same pose as
         // turning to 90.
         return UtilityScript::DORotate(T(), {0, 90, 0}, kTime, RotateMode::WorldAxisAdd);
       },
       rot, right},
      {"DOLocalRotate LocalAxisAdd",
       [&] {
         // A turn about z leaves forward where it was and takes up to -x, so this row relies on
         // the up axis in the rotation probe.
         return UtilityScript::DOLocalRotate(T(), {0, 0, 90}, kTime, RotateMode::LocalAxisAdd);
       },
       [&] { return Of(T()->LocalRotation()); }, Of(Quaternion::Euler(0, 0, 90))},
      {"DORotateQuaternion", [&] { return UtilityScript::DORotateQuaternion(T(), Quaternion::Euler(90, 0, 0), kTime); },
       rot, Of(Quaternion::Euler(90, 0, 0))},
      {"DOLocalRotateQuaternion",
       [&] { return UtilityScript::DOLocalRotateQuaternion(T(), Quaternion::Euler(0, -90, 0), kTime); },
       [&] { return Of(T()->LocalRotation()); }, Of(Quaternion::Euler(0, -90, 0))},
      {"DOLookAt",
       [&] {
         // The mover stands at world {10, 0, 0}, so this point lies straight behind it and asks
         // for a half turn.
         return UtilityScript::DOLookAt(T(), {10, 0, -5}, kTime);
       },
       rot, Of(Quaternion::Euler(0, 180, 0))},
      {"DOLookAt about y only",
       [&] {
         // Seen from {10, 0, 0} the point is 5 to the right and 5 up. Turning about y alone drops
         // the height, which leaves a level look along +x.
         return UtilityScript::DOLookAt(T(), {15, 5, 0}, kTime, AxisConstraint::Y);
       },
       rot, right},
      {"DOScale",
       [&] {
         return UtilityScript::DOScale(T(), Vector3{2, 3, 4}, kTime);
       },
       scale,
       {2, 3, 4}},
      {"DOScale uniform", [&] { return UtilityScript::DOScale(T(), 2.0f, kTime); }, scale, {2, 2, 2}},
      {"DOScaleX", [&] { return UtilityScript::DOScaleX(T(), 3, kTime); }, scale, {3, 1, 1}},
      {"DOScaleY", [&] { return UtilityScript::DOScaleY(T(), 3, kTime); }, scale, {1, 3, 1}},
      {"DOScaleZ", [&] { return UtilityScript::DOScaleZ(T(), 3, kTime); }, scale, {1, 1, 3}},
      {"DOPunchPosition",
       [&] {
         // A punch ends where it began, so the halfway check is what shows that it moved anything.
         return UtilityScript::DOPunchPosition(T(), {1, 0, 0}, kTime, 3);
       },
       local, rest},
      {"DOPunchRotation",
       [&] {
         return UtilityScript::DOPunchRotation(T(), {0, 30, 0}, kTime, 3);
       },
       rot, ahead},
      {"DOPunchScale",
       [&] {
         // A scale punch swings around the current scale and settles at one, not at zero.
         return UtilityScript::DOPunchScale(T(), {1, 1, 1}, kTime, 3);
       },
       scale, unit},
      {"DOShakePosition", [&] { return UtilityScript::DOShakePosition(T(), kTime, 1.0f); }, local, rest},
      {"DOShakeRotation",
       [&] {
         return UtilityScript::DOShakeRotation(T(), kTime, Vector3{0, 45, 0});
       },
       rot, ahead},
      {"DOShakeScale", [&] { return UtilityScript::DOShakeScale(T(), kTime, 0.5f); }, scale, unit},
      // cameras
      {"camera DOShakePosition", [&] { return UtilityScript::DOShakePosition(cam, kTime, 2.0f); }, camPos, {0, 0, -10}},
      {"camera DOShakeRotation", [&] { return UtilityScript::DOShakeRotation(cam, kTime, 20.0f); }, camRot, ahead},
      {"DOOrthoSize",
       [&] { return UtilityScript::DOOrthoSize(cam, 10, kTime); },
       [&] { return Values{cam->orthographicSize}; },
       {10}},
      {"DONearClipPlane",
       [&] { return UtilityScript::DONearClipPlane(cam, 2, kTime); },
       [&] { return Values{cam->nearClipPlane}; },
       {2}},
      {"DORect",
       [&] { return UtilityScript::DORect(cam, {0.5f, 0, 0.5f, 1}, kTime); },
       [&] { return Values{cam->rect.x, cam->rect.y, cam->rect.width, cam->rect.height}; },
       {0.5f, 0, 0.5f, 1}},
      {"DOPixelRect (800 x 600)",
       [&] { return UtilityScript::DOPixelRect(cam, {0, 300, 400, 300}, kTime); },
       [&] { return Values{cam->rect.x, cam->rect.y, cam->rect.width, cam->rect.height}; },
       {0, 0.5f, 0.5f, 0.5f}},
      // lights
      {"DOShadowStrength",
       [&] { return UtilityScript::DOShadowStrength(light, 0.25f, kTime); },
       [&] { return Values{light->shadowStrength}; },
       {0.25f}},
      // layout elements: from "not set" (-1) or 0
      {"DOMinSize", [&] { return UtilityScript::DOMinSize(layout, {40, 20}, kTime); },
       [&] { return Of(layout->MinSize()); }, {40, 20}},
      {"DOPreferredSize", [&] { return UtilityScript::DOPreferredSize(layout, {200, 50}, kTime); },
       [&] { return Of(layout->PreferredSize()); }, {200, 50}},
      {"DOFlexibleSize", [&] { return UtilityScript::DOFlexibleSize(layout, {1, 2}, kTime); },
       [&] { return Of(layout->FlexibleSize()); }, {1, 2}},
      // graphics, images, texts, outline effects, canvas groups
      {"image DOColor",
       [&] {
         return UtilityScript::DOColor(image, {1, 0, 0, 1}, kTime);
       },
       [&] { return Of(image->GetColor()); },
       {1, 0, 0, 1}},
      {"text DOColor",
       [&] {
         // The alpha is animated together with the colour, so it has to arrive at 0.5 as well.
         return UtilityScript::DOColor(text, {0, 1, 0, 0.5f}, kTime);
       },
       [&] { return Of(text->GetColor()); },
       {0, 1, 0, 0.5f}},
      {"image DOFade",
       [&] { return UtilityScript::DOFade(image, 0.25f, kTime); },
       [&] { return Of(image->GetColor()); },
       {1, 1, 1, 0.25f}},
      {"DOBlendableColor",
       [&] {
         // With a single blend running, the result is the given colour itself, starting from
         // white.
         return UtilityScript::DOBlendableColor(image, {0, 0, 1, 1}, kTime);
       },
       [&] { return Of(image->GetColor()); },
       {0, 0, 1, 1}},
      {"DOGradientColor",
       [&] { return UtilityScript::DOGradientColor(image, redToBlue, kTime); },
       [&] { return Of(image->GetColor()); },
       {0, 0, 1, 1}},
      {"DOFillAmount",
       [&] { return UtilityScript::DOFillAmount(image, 0.3f, kTime); },
       [&] { return Values{image->FillAmount()}; },
       {0.3f}},
      {"outline DOColor",
       [&] {
         return UtilityScript::DOColor(outline, {1, 0, 0, 1}, kTime);
       },
       [&] { return Of(outline->EffectColor()); },
       {1, 0, 0, 1}},
      {"outline DOFade",
       [&] { return UtilityScript::DOFade(outline, 0.2f, kTime); },
       [&] { return Of(outline->EffectColor()); },
       {0, 0, 0, 0.2f}},
      {"outline DOScale",
       [&] {
         // The outline's scale is its effect distance, which goes from {1, -1} to {3, -3}.
         return UtilityScript::DOScale(outline, Vector2{3, -3}, kTime);
       },
       [&] { return Of(outline->EffectDistance()); },
       {3, -3}},
      {"canvas group DOFade",
       [&] { return UtilityScript::DOFade(group, 0.5f, kTime); },
       [&] { return Values{group->Alpha()}; },
       {0.5f}},
      // rectangle transforms
      {"DOAnchorPos",
       [&] {
         return UtilityScript::DOAnchorPos(rect, {10, 20}, kTime);
       },
       anchored,
       {10, 20}},
      {"DOAnchorPos3D",
       [&] {
         return UtilityScript::DOAnchorPos3D(rect, {1, 2, 3}, kTime);
       },
       [&] { return Of(rect->AnchoredPosition3D()); },
       {1, 2, 3}},
      {"DOAnchorPosX", [&] { return UtilityScript::DOAnchorPosX(rect, 5, kTime); }, anchored, {5, 0}},
      {"DOAnchorPosY", [&] { return UtilityScript::DOAnchorPosY(rect, 6, kTime); }, anchored, {0, 6}},
      {"DOJumpAnchorPos",
       [&] {
         // As with the local jump, the height is gone on landing and the anchored position is
         // exactly the target.
         return UtilityScript::DOJumpAnchorPos(rect, {10, 0}, 5, 1, kTime);
       },
       anchored,
       {10, 0}},
      {"DOPunchAnchorPos",
       [&] {
         return UtilityScript::DOPunchAnchorPos(rect, {10, 0}, kTime, 3);
       },
       anchored,
       {0, 0}},
      {"DOShakeAnchorPos", [&] { return UtilityScript::DOShakeAnchorPos(rect, kTime, 30.0f); }, anchored, {0, 0}},
      {"DOSizeDelta",
       [&] {
         return UtilityScript::DOSizeDelta(rect, {50, 60}, kTime);
       },
       [&] { return Of(rect->SizeDelta()); },
       {50, 60}},
      // sliders
      {"DOValue",
       [&] { return UtilityScript::DOValue(slider, 0.75f, kTime); },
       [&] { return Values{slider->Value()}; },
       {0.75f}},
  };
  for (const Row& row : rows) {
    // Resetting comes before start(), so the tween finds the starting values whether it reads them
    // when created or on its first frame.
    Reset();
    Tween t = row.start();
    Quarters(1);
    // After 0.25 of 0.5 seconds the value must still be off its end. This catches a tween that
    // jumps there at once, and a punch or shake that does nothing.
    EXPECT_FALSE(Near(row.probe(), row.end)) << row.name << ": already at its end halfway: " << Show(row.probe());
    EXPECT_TRUE(t.IsActive()) << row.name;
    Quarters(1);
    // The second quarter brings the time to exactly 0.5, and the end value must show in that same
    // frame, not one later.
    EXPECT_TRUE(Near(row.probe(), row.end)) << row.name << ": " << Show(row.probe()) << "instead of " << Show(row.end);
    // The handle must be dead by now, because a tween still running would write into the targets
    // of the next row.
    EXPECT_FALSE(t.IsActive()) << row.name << ": still running after its end time";
  }
}

// With a linear ease one quarter frame is exactly half the way: {10, 3} gives {5, 1.5} and {3, 0,
// 0} gives {1.5, 0, 0} before rounding. Another ease would change these numbers.
TEST_F(UtilityTweenTest, SnappingRoundsTheAnimatedValues) {
  UtilityScript::DOAnchorPos(rect, {10, 3}, kTime, true).SetEase(Ease::Linear);
  UtilityScript::DOLocalMove(T(), {3, 0, 0}, kTime, true).SetEase(Ease::Linear);
  Quarters(1);
  EXPECT_EQ(rect->AnchoredPosition(), (Vector2{5, 2}));  // 1.5 rounds away from zero
  EXPECT_EQ(T()->LocalPosition(), (Vector3{2, 0, 0}));
}

// One DOText run: the text starts as `from`, is written towards `to`, and is read after `quarters`
// frames, where 1 is halfway and 2 is the end.
struct TextCase {
  const char* from;
  const char* to;
  bool richText;
  ScrambleMode scramble;
  int quarters;
  const char* expected;  // null: check the scrambled form instead
};

TEST_F(UtilityTweenTest, DOTextWritesTheTextOutCharacterByCharacter) {
  // Halfway, half of the characters are written, rounded down: 2.5 of "Hello" gives "He", and 1.5
  // of "XYZ" gives one letter over the old text. Rich text tags do not count, so "<b>Hi</b>" shows
  // one of two letters, while with rich text off "<" is a character like others. The Chinese case
  // counts characters, not bytes.
  const TextCase cases[] = {
      {"", "Hello", true, ScrambleMode::None, 1, "He"},
      {"", "Hello", true, ScrambleMode::None, 2, "Hello"},
      {"abcdefg", "XYZ", true, ScrambleMode::None, 1, "Xbcdefg"},
      {"", "<b>Hi</b>", true, ScrambleMode::None, 1, "<b>H"},
      {"", "<b>Hi</b>", true, ScrambleMode::None, 2, "<b>Hi</b>"},
      {"", "<b>", false, ScrambleMode::None, 1, "<"},
      {"", "你好世界", true, ScrambleMode::None, 1, "你好"},
      {"", "Hello", true, ScrambleMode::Numerals, 1, nullptr},
  };
  for (const TextCase& c : cases) {
    // The old text is set first because DOText writes over it from the left, leaving the part it
    // has not reached.
    text->SetText(c.from);
    UtilityScript::DOText(text, c.to, kTime, c.richText, c.scramble);
    Quarters(c.quarters);
    if (c.expected) {
      EXPECT_EQ(text->GetText(), c.expected) << c.to << " after " << c.quarters;
    } else {
      const std::string shown = text->GetText();
      // Scrambling fills the places not yet written, so the full length shows from the start. The
      // assertion stops the test on a shorter text, where substr(2) could throw.
      ASSERT_EQ(shown.size(), 5u);
      EXPECT_EQ(shown.substr(0, 2), "He");
      for (char ch : shown.substr(2)) EXPECT_TRUE(ch >= '0' && ch <= '9') << shown;
    }
    // Cases read after one quarter leave their tween running, and it would go on writing into the
    // text of the next case.
    TweenManager::Get().KillAll();
  }
}

// Two one-second tweens on the mover are driven through the controls while a third on the image
// shows that other targets are left alone. Each control returns how many tweens it acted on.
TEST_F(UtilityTweenTest, PlayControlsActOnEveryAnimationOfTheTarget) {
  // Auto-kill is off so that both tweens stay available to the later controls, whichever end they
  // are played to.
  Tweener move = UtilityScript::DOLocalMoveX(T(), 4, 1).SetEase(Ease::Linear).SetAutoKill(false);
  Tweener grow = UtilityScript::DOScaleX(T(), 5, 1).SetEase(Ease::Linear).SetAutoKill(false);
  // Ten seconds outlast the ten quarter frames of this test, so the last line still finds this
  // tween to pause.
  Tweener fade = UtilityScript::DOFade(image, 0, 10);
  // At 0.5 seconds x is 4 * 0.5 = 2 and the x scale is 1 + 4 * 0.5 = 3.
  Quarters(2);
  EXPECT_EQ(UtilityScript::DOPause(T()), 2);
  Quarters(1);
  // The frame just stepped passed while paused, so x stays at 2.
  EXPECT_FLOAT_EQ(T()->LocalPosition().x, 2);
  EXPECT_FALSE(grow.IsPlaying());
  EXPECT_TRUE(fade.IsPlaying()) << "another target's tween plays on";
  EXPECT_EQ(UtilityScript::DOPlayBackwards(T()), 2);
  Quarters(1);
  // One quarter backwards leads from 0.5 to 0.25 seconds: 4 * 0.25 = 1.
  EXPECT_FLOAT_EQ(T()->LocalPosition().x, 1);
  EXPECT_EQ(UtilityScript::DOPlayForward(T()), 2);
  Quarters(1);
  // Forwards again to 0.5 seconds, checked on the scale this time: 1 + 4 * 0.5 = 3.
  EXPECT_FLOAT_EQ(T()->LocalScale().x, 3);
  // DORewind takes effect at once; no frame is stepped before x is read as 0.
  EXPECT_EQ(UtilityScript::DORewind(T()), 2);
  EXPECT_FLOAT_EQ(T()->LocalPosition().x, 0);
  EXPECT_EQ(UtilityScript::DOPlay(T()), 2);
  Quarters(2);
  EXPECT_FLOAT_EQ(T()->LocalPosition().x, 2);
  // Unlike DORewind this runs back through time, so the half second played needs two quarter
  // frames to reach the starting scale of 1.
  EXPECT_EQ(UtilityScript::DOSmoothRewind(T()), 2);
  Quarters(2);
  EXPECT_FLOAT_EQ(T()->LocalScale().x, 1);
  // A restart begins at 0 and plays, so a single quarter brings x to 1.
  EXPECT_EQ(UtilityScript::DORestart(T()), 2);
  Quarters(1);
  EXPECT_FLOAT_EQ(T()->LocalPosition().x, 1);
  EXPECT_EQ(UtilityScript::DOPause(image), 1);
}

TEST_F(UtilityTweenTest, AMissingTargetIsLoggedAndGivesAnEmptyHandle) {
  LogRecorder log;
  // The setters are chained onto the empty handle on purpose: a caller's usual chain must run
  // through even when there was no target.
  Tweener t = UtilityScript::DOMove(nullptr, {1, 1, 1}, kTime).SetEase(Ease::InQuad).OnComplete([] {});
  Sequence s = UtilityScript::DOLocalJump(nullptr, {1, 1, 1}, 1, 1, kTime);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(UtilityScript::DOPlay(nullptr), 0);
  // The message names the call that was missing its target, and it is logged once per call, not
  // again by the chained setters.
  EXPECT_EQ(log.Count(LogType::Error, "UtilityTween.DOMove: no target"), 1);
  EXPECT_EQ(log.Count(LogType::Error, "UtilityTween.DOLocalJump: no target"), 1);
  EXPECT_EQ(log.Count(LogType::Error, "UtilityTween.DOPlay: no target"), 1);
}

TEST_F(UtilityTweenTest, DestroyingTheTargetEndsItsAnimations) {
  // The tween lasts one second and its target goes after a quarter of it; the frames that follow
  // step the manager without the target.
  Tweener t = UtilityScript::DOScale(T(), 3.0f, 1);
  Quarters(1);
  GameObject::Destroy(mover);
  Quarters(4);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(TweenManager::Get().ActiveCount(), 0);
}

// Covers both forms: one given a start value and a setter, and one that reads its start through a
// getter and takes a completion action. The locals are captured by reference, so both tweens have
// to finish before the test returns.
TEST_F(UtilityTweenTest, TweenToRunsAFreeValueWithOrWithoutACompletionAction) {
  std::vector<float> seen;
  Tweener plain = UtilityScript::TweenTo([&](float v) { seen.push_back(v); }, 10, 20, kTime);
  plain.SetEase(Ease::Linear);
  int done = 0;
  Vector3 v{1, 1, 1};
  UtilityScript::TweenTo([&] { return v; }, [&](Vector3 x) { v = x; }, Vector3{3, 1, -1}, kTime, [&] { ++done; })
      .SetEase(Ease::Linear);
  Quarters(1);
  // Half of the way from {1, 1, 1} to {3, 1, -1} is {2, 1, 0}.
  EXPECT_EQ(v, (Vector3{2, 1, 0}));
  Quarters(3);
  // Of the four frames stepped, two fall within the tween: 15 at the half and 20 at the end. The
  // frames after completion add nothing.
  EXPECT_EQ(seen, (std::vector<float>{15, 20})) << "one value a frame until it completes";
  EXPECT_FALSE(plain.IsActive());
  EXPECT_EQ(done, 1);
  EXPECT_EQ(v, (Vector3{3, 1, -1}));
}

TEST_F(UtilityTweenTest, SetTweenEaseGivesBackTheSameHandle) {
  Tweener t = UtilityScript::DOLocalMoveX(T(), 100, 1);
  // The handle is returned as the type it came in, for tweeners and sequences alike, so a caller
  // can go on chaining.
  EXPECT_TRUE(UtilityScript::SetTweenEase(t, Ease::InQuad) == t);
  Sequence s = TweenManager::Get().NewSequence();
  EXPECT_TRUE(UtilityScript::SetTweenEase(s, Ease::InQuad) == s);
  Quarters(2);
  // InQuad squares the time: 0.5 * 0.5 * 100 = 25, where a linear tween would stand at 50.
  EXPECT_FLOAT_EQ(T()->LocalPosition().x, 25) << "the ease took effect";
}

TEST_F(UtilityTweenTest, SequenceAppendPlaysTwoTweensOneAfterTheOther) {
  Sequence s = TweenManager::Get().NewSequence();
  // A tween handed to a sequence waits for its turn instead of running by itself, so y stays 0
  // during the first two quarters while x moves.
  s = UtilityScript::SequenceAppend(s, UtilityScript::DOLocalMoveX(T(), 4, kTime).SetEase(Ease::Linear));
  s = UtilityScript::SequenceAppend(s, UtilityScript::DOLocalMoveY(T(), 6, kTime).SetEase(Ease::Linear));
  // Each pair is the number of frames to step and the position expected after them, so the times
  // add up from entry to entry.
  const std::pair<int, Vector3> expected[] = {{1, {2, 0, 0}}, {1, {4, 0, 0}}, {1, {4, 3, 0}}, {1, {4, 6, 0}}};
  for (const auto& [quarters, position] : expected) {
    Quarters(quarters);
    EXPECT_EQ(T()->LocalPosition(), position);
  }
  // Two tweens of 0.5 seconds fill the four quarters exactly, so the sequence ends with the last
  // of them.
  EXPECT_FALSE(s.IsActive());
}

}  // namespace
