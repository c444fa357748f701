// Rectangle layout: anchors, pivots, size deltas and anchored positions resolved to world
// rectangles under a scaled root canvas, at more than one screen size; the scaler's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"

using namespace engine;
using tavrel::test::UiScene;

namespace {

RectTransform& R(GameObject* go) { return static_cast<RectTransform&>(go->GetTransform()); }

void ExpectWorldRect(const RectTransform& rt, Rect expected, const char* what) {
  const auto c = rt.GetWorldCorners();
  EXPECT_NEAR(c[0].x, expected.x, 1e-2) << what;
  EXPECT_NEAR(c[0].y, expected.y, 1e-2) << what;
  EXPECT_NEAR(c[2].x, expected.XMax(), 1e-2) << what;
  EXPECT_NEAR(c[2].y, expected.YMax(), 1e-2) << what;
}

}  // namespace

// The same elements under a canvas with reference 1920x1080, matching the width, on two screens.
TEST(RectLayoutTest, StretchedAndPointAnchorsAtTwoScreenSizes) {
  struct Screen {
    int w, h;
    float scale;   // screen pixels per canvas unit
    float canvasH; // canvas height in units (the width is always 1920)
  } screens[] = {{1280, 720, 2.0f / 3.0f, 1080}, {1600, 1200, 1600.0f / 1920.0f, 1440}};
  for (const Screen& s : screens) {
    UiScene scene(s.w, s.h);
    scene.scaler->referenceResolution = {1920, 1080};
    scene.Step();
    EXPECT_NEAR(scene.canvas->ScaleFactor(), s.scale, 1e-5);
    EXPECT_NEAR(scene.CanvasRect().GetRect().height, s.canvasH, 1e-2);
    ExpectWorldRect(scene.CanvasRect(), {0, 0, float(s.w), float(s.h)}, "the root canvas covers the screen");

    // Stretched over the whole canvas, 10 units in from the left, 20 up from the bottom,
    // 30 from the right and 40 from the top.
    GameObject* panel = scene.Rect("panel", nullptr, {0, 0}, {0, 0});
    R(panel).SetAnchorMin({0, 0});
    R(panel).SetAnchorMax({1, 1});
    R(panel).SetOffsetMin({10, 20});
    R(panel).SetOffsetMax({-30, -40});
    EXPECT_NEAR(R(panel).GetRect().width, 1920 - 40, 1e-2);
    EXPECT_NEAR(R(panel).GetRect().height, s.canvasH - 60, 1e-2);
    ExpectWorldRect(R(panel), {10 * s.scale, 20 * s.scale, (1920 - 40) * s.scale, (s.canvasH - 60) * s.scale}, "stretched");

    // A point anchor at the panel's upper-left corner, pivot at the element's upper left.
    GameObject* badge = scene.Rect("badge", panel, {5, -6}, {100, 50}, {0, 1});
    R(badge).SetPivot({0, 1});
    const float badgeLeft = 10 + 5, badgeTop = s.canvasH - 40 - 6;
    ExpectWorldRect(R(badge), {badgeLeft * s.scale, (badgeTop - 50) * s.scale, 100 * s.scale, 50 * s.scale}, "point anchor");

    // Centred point anchor, centred pivot, moved right and up.
    GameObject* mid = scene.Rect("mid", nullptr, {100, 50}, {200, 100});
    const float cx = 960 + 100, cy = s.canvasH / 2 + 50;
    ExpectWorldRect(R(mid), {(cx - 100) * s.scale, (cy - 50) * s.scale, 200 * s.scale, 100 * s.scale}, "centred");

    // A horizontal stripe: stretched across, fixed height, anchored at the bottom.
    GameObject* stripe = scene.Rect("stripe", nullptr, {0, 0}, {0, 0});
    R(stripe).SetAnchorMin({0, 0});
    R(stripe).SetAnchorMax({1, 0});
    R(stripe).SetPivot({0.5f, 0});
    R(stripe).SetSizeDelta({-100, 80});
    ExpectWorldRect(R(stripe), {50 * s.scale, 0, 1820 * s.scale, 80 * s.scale}, "stripe");
  }
}

TEST(RectLayoutTest, ScreenChangeReplacesEverythingBelowTheCanvas) {
  UiScene scene(1920, 1080);
  auto* image = scene.Add<Image>("full", {0, 0}, {0, 0});
  RectTransform& rt = R(&image->GetGameObject());
  rt.SetAnchorMin({0, 0});
  rt.SetAnchorMax({1, 1});
  scene.Step();
  const uint64_t builds = scene.System().GetStats().meshRebuilds;

  Screen::SetResolution(1080, 1920);  // portrait, width still matched
  scene.Step();
  const float scale = 1080.0f / 1920.0f;
  EXPECT_NEAR(rt.GetRect().height, 1920 / scale, 1e-1);
  ExpectWorldRect(rt, {0, 0, 1080, 1920}, "stretched over the new screen");
  EXPECT_EQ(scene.System().GetStats().meshRebuilds, builds + 1) << "the new size rebuilt the image's mesh";
}

TEST(CanvasScalerTest, ScaleFactorRules) {
  struct Case {
    ScaleMode mode;
    ScreenMatchMode match;
    float matchValue;
    float w, h;
    float expected;
  } cases[] = {
      {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, 1280, 720, 2.0f / 3.0f},
      {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, 1080, 1920, 0.5625f},
      {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1, 1080, 1920, 1920.0f / 1080.0f},
      // Halfway in log space between 0.5625 and 1.7778 is their geometric mean, 1.
      {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1080, 1920, 1.0f},
      {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 7, 1080, 1920, 1920.0f / 1080.0f},  // clamped
      {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, 2560, 1080, 1.0f},
      {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, 2560, 1080, 2560.0f / 1920.0f},
      {ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, 1280, 720, 2.0f},
  };
  for (const Case& c : cases) {
    tavrel::test::EngineHarness h;
    auto* scaler = GameObject::Create("s")->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = c.mode;
    scaler->screenMatchMode = c.match;
    scaler->SetMatchWidthOrHeight(c.matchValue);
    scaler->scaleFactor = 2.0f;
    EXPECT_NEAR(scaler->ScaleFactor(c.w, c.h), c.expected, 1e-4) << c.w << "x" << c.h << " match " << c.matchValue;
  }
}

TEST(CanvasScalerTest, MatchChangedAtRunTimeAppliesAtTheNextRebuild) {
  UiScene scene(1080, 1920);
  scene.scaler->referenceResolution = {1920, 1080};
  scene.Step();
  EXPECT_NEAR(scene.canvas->ScaleFactor(), 0.5625f, 1e-5);
  scene.scaler->SetMatchWidthOrHeight(1);
  scene.Step();
  EXPECT_NEAR(scene.canvas->ScaleFactor(), 1920.0f / 1080.0f, 1e-4);
  EXPECT_NEAR(scene.CanvasRect().GetRect().height, 1080, 1e-2);
}

TEST(RectTransformTest, PlainTransformMovesCarryTheAnchoredPosition) {
  UiScene scene;
  GameObject* a = scene.Rect("a", nullptr, {0, 0}, {100, 100}, {0, 0});
  R(a).SetLocalPosition({-900, -500, 3});  // the anchor reference is the canvas's lower-left corner, (-960, -540)
  EXPECT_NEAR(R(a).AnchoredPosition().x, 60, 1e-3);
  EXPECT_NEAR(R(a).AnchoredPosition().y, 40, 1e-3);
  EXPECT_EQ(R(a).AnchoredPosition3D().z, 3);

  // Re-parenting without keeping the world position keeps the anchored values.
  GameObject* holder = scene.Rect("holder", nullptr, {500, 0}, {200, 200});
  R(a).SetParent(&R(holder), false);
  EXPECT_NEAR(R(a).AnchoredPosition().x, 60, 1e-3);
  EXPECT_NEAR(R(a).LocalPosition().x, -100 + 60, 1e-3);

  // Keeping the world position moves the anchored position instead: the holder's centre is at
  // world x 960 + 500, and a sits 40 left of it.
  R(a).SetParent(&scene.CanvasRect(), true);
  EXPECT_NEAR(R(a).Position().x, 1420, 1e-3);
  EXPECT_NEAR(R(a).AnchoredPosition().x, 1420, 1e-3) << "canvas x 460 less the anchor reference -960";
}

TEST(RectTransformTest, ParentResizeReachesStretchedChildrenAndTheirGraphics) {
  UiScene scene;
  GameObject* parent = scene.Rect("parent", nullptr, {0, 0}, {200, 100});
  auto* fill = scene.Add<Image>("fill", {0, 0}, {0, 0}, parent);
  RectTransform& frt = R(&fill->GetGameObject());
  frt.SetAnchorMin({0, 0});
  frt.SetAnchorMax({1, 1});
  frt.SetSizeDelta({-20, -20});
  scene.Step();
  EXPECT_EQ(frt.GetRect(), (Rect{-90, -40, 180, 80}));

  R(parent).SetSizeDelta({400, 100});
  EXPECT_EQ(frt.GetRect(), (Rect{-190, -40, 380, 80})) << "resolved at once";
  scene.Step();
  EXPECT_EQ(fill->GetCanvasRenderer().Vertices()[2].position, (Vector3{190, 40, 0}));

  // Inset from an edge: 10 from the right, 50 wide, whatever the anchors were.
  frt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 10, 50);
  ExpectWorldRect(frt, {960 + 200 - 10 - 50, 540 - 40, 50, 80}, "inset from the right edge; still stretched vertically");
  frt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 30);
  EXPECT_EQ(frt.GetRect().height, 30);
}
