// The canvas group cascade: the record taken at creation (inactive graphics included, with
// their pointer-target flags), alpha and interactability applied to it, hits stopped and
// given back under scripted clicks, later graphics, destroyed ones.
#include <gtest/gtest.h>

#include <vector>

#include "engine/src/ui/UiTestScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/CanvasGroupNew.h"

using namespace engine;
using Tavrel::CanvasGroupNew;
using tavrel::test::UiScene;

namespace {

// A panel with three graphics that differ in what gets recorded: a button that is a pointer
// target, a label that is not, and an inactive image that is.
class CanvasGroupNewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel = scene.Rect("panel", nullptr, {0, 0}, {800, 600});
    button = scene.Add<Image>("button", {0, 0}, {200, 80}, panel);
    button->GetGameObject().AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
    label = scene.Add<Text>("label", {0, 100}, {200, 40}, panel);
    // Has to come before the group is added, since the group records the flag as it finds it.
    label->SetRaycastTarget(false);
    hidden = scene.Add<Image>("hidden", {0, -100}, {200, 40}, panel);
    hidden->GetGameObject().SetActive(false);
    // Added last: adding it runs Awake, which records the graphics below the panel at that moment.
    // A graphic made afterwards is unknown to the group.
    group = panel->AddComponent<CanvasGroupNew>();
  }
  // Clicks at {0, 0}, where the button stands; the label and the hidden image are placed 100 units
  // away from it. The click needs the event system, which only the test that clicks adds.
  void Click() {
    scene.Input().MoveMouse(scene.Screen({0, 0}));
    scene.Input().PressMouse(0);
    scene.Input().ReleaseMouse(0);
    scene.Step(2);
  }
  // In the order button, label, hidden, which the expected lists follow.
  std::vector<bool> Targets() const { return {button->RaycastTarget(), label->RaycastTarget(), hidden->RaycastTarget()}; }

  UiScene scene;
  GameObject* panel = nullptr;
  Image* button = nullptr;
  Text* label = nullptr;
  Image* hidden = nullptr;
  CanvasGroupNew* group = nullptr;
  int clicks = 0;
};

}  // namespace

TEST_F(CanvasGroupNewTest, NonInteractableStopsHitsAndInteractableGivesThemBack) {
  scene.AddEventSystem();
  Click();
  EXPECT_EQ(clicks, 1);

  group->InteractableSet(false);
  EXPECT_FALSE(group->mInteractable());
  // The label is false here because the fixture made it so, not through the group; the next check
  // of the three tells the two cases apart.
  EXPECT_EQ(Targets(), (std::vector<bool>{false, false, false}));
  Click();
  EXPECT_EQ(clicks, 1) << "the button is no longer hit";

  group->InteractableSet(true);
  EXPECT_EQ(Targets(), (std::vector<bool>{true, false, true})) << "the label was no pointer target when recorded";
  Click();
  EXPECT_EQ(clicks, 2);
}

TEST_F(CanvasGroupNewTest, AlphaSetsTheRenderAlphaOfEveryRecordedGraphicAtOnce) {
  EXPECT_EQ(button->GetCanvasRenderer().GetAlpha(), 1.0f) << "nothing is applied at creation";
  group->CrossFadeAlpha(0.5f);
  EXPECT_EQ(group->mAlpha(), 0.5f);
  for (Graphic* g : std::vector<Graphic*>{button, label, hidden}) {
    EXPECT_EQ(g->GetCanvasRenderer().GetAlpha(), 0.5f) << g->ObjectName();
    // The alpha is set on the renderer, so the graphic's own colour stays opaque white.
    EXPECT_EQ(g->GetColor(), Color::White()) << g->ObjectName();
  }
  scene.Step();
  // Checked after a frame, once the mesh is built: a vertex alpha of 255 shows that the 0.5 did
  // not go into the mesh.
  EXPECT_EQ(button->GetCanvasRenderer().Vertices().at(0).color, (Color32{255, 255, 255, 255})) << "the mesh keeps its colour";
}

TEST_F(CanvasGroupNewTest, LaterGraphicsJoinOnlyThroughRegisterAddObjAndKeepTheirRecordedFlag) {
  Image* late = scene.Add<Image>("late", {300, 0}, {50, 50}, panel);
  late->SetRaycastTarget(false);
  group->CrossFadeAlpha(0.25f);
  // The group doesn't look for new graphics when it fades.
  EXPECT_EQ(late->GetCanvasRenderer().GetAlpha(), 1.0f);

  group->RegisterAddObj(late->GetTransform());
  group->RegisterAddObj(panel->GetTransform());  // the others are recorded already
  EXPECT_TRUE(group->IsRecorded(*late));
  group->CrossFadeAlpha(0.75f);
  EXPECT_EQ(late->GetCanvasRenderer().GetAlpha(), 0.75f);

  late->SetRaycastTarget(true);  // made a pointer target only after it was recorded
  label->SetRaycastTarget(true);
  // Registering again must not refresh the flags: both were recorded as false, so
  // InteractableSet(false) leaves them on although they are pointer targets by now.
  group->RegisterAddObj(panel->GetTransform());
  group->InteractableSet(false);
  EXPECT_TRUE(late->RaycastTarget());
  EXPECT_TRUE(label->RaycastTarget());
  EXPECT_FALSE(button->RaycastTarget());
}

TEST_F(CanvasGroupNewTest, DestroyedGraphicsAreSkipped) {
  // The group isn't told of this; its record keeps an entry whose handle gives null.
  GameObject::DestroyImmediate(&hidden->GetGameObject());
  group->CrossFadeAlpha(0.5f);
  group->InteractableSet(false);
  EXPECT_EQ(button->GetCanvasRenderer().GetAlpha(), 0.5f);
  EXPECT_FALSE(button->RaycastTarget());
}

// The first OnValidate finds only the alpha changed, 0.3 against the applied 1, and the second
// only the interactability, so each value is shown to apply without the other.
TEST_F(CanvasGroupNewTest, SceneValuesApplyWhenTheyDifferFromTheLastApplied) {
  group->Alpha = 0.3f;
  group->OnValidate();
  EXPECT_EQ(label->GetCanvasRenderer().GetAlpha(), 0.3f);
  EXPECT_TRUE(button->RaycastTarget()) << "interactability was unchanged";
  group->Interactable = false;
  group->OnValidate();
  EXPECT_FALSE(button->RaycastTarget());
  EXPECT_EQ(group->mAlpha(), 0.3f);
}
