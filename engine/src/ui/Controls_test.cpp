// Buttons, toggles and sliders driven by scripted pointer and key input; canvas groups that
// lock controls; the two listener lists of control events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

using namespace engine;
using tavrel::test::UiScene;

namespace {

// The cast is unchecked: `go` must have been created with a RectTransform.
RectTransform& R(GameObject* go) { return static_cast<RectTransform&>(go->GetTransform()); }

// Gives each test its own scene with an event system, which pointer clicks, key input and
// selection go through.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { scene.AddEventSystem(); }
  // The Image gives the control something for the pointer to hit. Tests also read TargetGraphic()
  // without ever setting it, so the Image has to be there for the control to tint.
  template <class T>
  T* Control(const std::string& name, Vector2 pos, Vector2 size = {200, 80}, GameObject* parent = nullptr) {
    GameObject* go = scene.Rect(name, parent, pos, size);
    go->AddComponent<Image>();
    return go->AddComponent<T>();
  }
  void Click(Vector2 canvasPoint) { scene.Click(canvasPoint); }
  // Press and release are both given before a frame runs, then two frames are stepped, so a test
  // can check the result as soon as this returns.
  void Key(KeyCode k) {
    scene.Input().PressKey(k);
    scene.Input().ReleaseKey(k);
    scene.Step(2);
  }
  UiScene scene;
};

}  // namespace

// The expected calls also fix the order within one Invoke: persistent listeners first, then
// run-time ones in the order they were added.
TEST(UIEventTest, PersistentListenersSurviveRemovingRunTimeOnes) {
  UIEvent<int> e;
  std::vector<std::string> calls;
  e.AddPersistentListener([&](int v) { calls.push_back("scene " + std::to_string(v)); });
  const ListenerId a = e.AddListener([&](int v) { calls.push_back("a " + std::to_string(v)); });
  e.AddListener([&](int v) { calls.push_back("b " + std::to_string(v)); });
  e.AddListener(nullptr);  // an empty action is skipped
  e.Invoke(1);
  e.RemoveListener(a);
  e.Invoke(2);
  // Clears only the run-time list, so the third Invoke still reaches the persistent listener.
  e.RemoveAllListeners();
  e.Invoke(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"scene 1", "a 1", "b 1", "scene 2", "b 2", "scene 3"}));
  EXPECT_EQ(e.GetPersistentEventCount(), 1);
  EXPECT_EQ(e.RuntimeListenerCount(), 0);
}

TEST(UIEventTest, ListenersChangedDuringInvokeCountFromTheNextOne) {
  UIEvent<> e;
  int added = 0;
  ListenerId self = 0;
  // `self` is captured by reference because the id is known only once AddListener has returned;
  // the lambda reads it later, during Invoke. The listener then adds another and removes itself
  // while the event is still going through its list.
  self = e.AddListener([&] {
    e.AddListener([&] { ++added; });
    e.RemoveListener(self);
  });
  e.Invoke();
  EXPECT_EQ(added, 0);
  // Runs the listener added during the first Invoke, which raises `added` from 0 to 1.
  e.Invoke();
  EXPECT_EQ(added, 1);
}

TEST_F(ControlsTest, ButtonClicksByPointerAndBySubmit) {
  auto* button = Control<Button>("Button", {0, 0});
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Click({0, 0});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(EventSystem::Current()->CurrentSelectedGameObject(), &button->GetGameObject()) << "a press selects";

  // Return reaches the button because the click before it left the button selected.
  Key(KeyCode::Return);
  EXPECT_EQ(clicks, 2);

  button->SetInteractable(false);
  Click({0, 0});
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(button->CurrentSelectionState(), Selectable::SelectionState::Disabled);
}

TEST_F(ControlsTest, ButtonTintFollowsHoverAndPress) {
  auto* button = Control<Button>("Button", {0, 0});
  // With no fade the tint reaches its target within the one frame stepped after each input.
  button->colors.fadeDuration = 0;
  CanvasRenderer& r = button->TargetGraphic()->GetCanvasRenderer();
  scene.Input().MoveMouse(scene.Screen({0, 0}));
  scene.Step();
  EXPECT_FLOAT_EQ(r.GetColor().r, button->colors.highlightedColor.r);
  scene.Input().PressMouse(0);
  scene.Step();
  EXPECT_FLOAT_EQ(r.GetColor().r, button->colors.pressedColor.r);
  scene.Input().ReleaseMouse(0);
  scene.Step();
  // The pointer is still over the button, but the press selected it, so the selected colour is
  // expected rather than the highlighted one.
  EXPECT_FLOAT_EQ(r.GetColor().r, button->colors.selectedColor.r);
  EXPECT_EQ(button->TargetGraphic()->GetColor(), Color::White()) << "the tint is the render colour";
}

TEST_F(ControlsTest, NonInteractableGroupLocksControlsBelowAndGivesThemBack) {
  GameObject* panel = scene.Rect("Panel", nullptr, {0, 0}, {600, 400});
  auto* group = panel->AddComponent<CanvasGroup>();
  auto* button = Control<Button>("Button", {0, 0}, {200, 80}, panel);
  button->colors.fadeDuration = 0;
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });

  group->SetInteractable(false);
  Click({0, 0});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->IsInteractable());
  EXPECT_TRUE(button->Interactable()) << "the button's own switch is untouched";
  EXPECT_FLOAT_EQ(button->TargetGraphic()->GetCanvasRenderer().GetColor().a, button->colors.disabledColor.a);

  group->SetInteractable(true);
  Click({0, 0});
  EXPECT_EQ(clicks, 1);

  // A button moved out from under the group is free of it.
  group->SetInteractable(false);
  // The group stays locked and no frame is stepped before the check, so the button must be free as
  // soon as it is reparented.
  button->GetTransform().SetParent(&scene.CanvasRect(), true);
  EXPECT_TRUE(button->IsInteractable());
}

// Alpha is the renderer's own 0.8 times 0.5 for each group above, which makes 0.2. Once the inner
// group ignores its parents only its own 0.5 counts, which makes 0.4.
TEST_F(ControlsTest, CanvasGroupAlphaMultipliesDownTheHierarchy) {
  GameObject* outer = scene.Rect("Outer", nullptr, {0, 0}, {600, 400});
  outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  GameObject* inner = scene.Rect("Inner", outer, {0, 0}, {300, 300});
  auto* innerGroup = inner->AddComponent<CanvasGroup>();
  innerGroup->SetAlpha(0.5f);
  auto* image = scene.Add<Image>("Image", {0, 0}, {10, 10}, inner);
  // A duration of 0 applies the alpha at once instead of over several frames.
  image->CrossFadeAlpha(0.8f, 0, true);
  scene.Step();
  EXPECT_FLOAT_EQ(image->GetCanvasRenderer().GetInheritedAlpha(), 0.8f * 0.25f);
  EXPECT_FLOAT_EQ(scene.System().DrawList().back().alpha, 0.8f * 0.25f);
  innerGroup->SetIgnoreParentGroups(true);
  EXPECT_FLOAT_EQ(image->GetCanvasRenderer().GetInheritedAlpha(), 0.8f * 0.5f);
  EXPECT_EQ(image->GetCanvasRenderer().Vertices()[0].color.a, 255) << "no mesh work for a group's alpha";
}

TEST_F(ControlsTest, ToggleFlipsAndGroupKeepsOneOn) {
  auto* a = Control<Toggle>("A", {-300, 0});
  auto* b = Control<Toggle>("B", {300, 0});
  std::vector<std::string> changes;
  a->onValueChanged.AddListener([&](bool on) { changes.push_back(std::string("A ") + (on ? "on" : "off")); });
  b->onValueChanged.AddListener([&](bool on) { changes.push_back(std::string("B ") + (on ? "on" : "off")); });

  Click({-300, 0});
  Click({-300, 0});
  EXPECT_EQ(changes, (std::vector<std::string>{"A on", "A off"}));
  changes.clear();

  // Joining a group while both toggles are off breaks its rule that one is on. The step that
  // follows lets the group put this right by turning A on.
  auto* group = scene.Rect("Group", nullptr, {0, 0}, {1, 1})->AddComponent<ToggleGroup>();
  a->SetGroup(group);
  b->SetGroup(group);
  scene.Step();
  EXPECT_EQ(changes, std::vector<std::string>{"A on"}) << "a group that may not be all off turns its first on";
  changes.clear();
  Click({-300, 0});
  EXPECT_TRUE(a->IsOn()) << "the last one on stays on";
  EXPECT_TRUE(changes.empty()) << "and nothing changed";
  Click({300, 0});
  // The toggle going off reports before the one coming on, so listeners hear A's change first.
  EXPECT_EQ(changes, (std::vector<std::string>{"A off", "B on"}));
  changes.clear();

  group->SetAllowSwitchOff(true);
  Click({300, 0});
  EXPECT_FALSE(b->IsOn());
  // B is on again, but `changes` still holds only the "B off" of the click.
  b->SetIsOnWithoutNotify(true);
  EXPECT_EQ(changes, std::vector<std::string>{"B off"});
}

TEST_F(ControlsTest, ToggleCheckmarkFadesWithTheState) {
  auto* toggle = Control<Toggle>("T", {0, 0});
  auto* check = scene.Add<Image>("Check", {0, 0}, {20, 20}, &toggle->GetGameObject());
  check->SetRaycastTarget(false);
  toggle->graphic = check;
  // Without a transition the checkmark's alpha jumps between 0 and 1, so it can be checked right
  // after SetIsOn with no frame stepped.
  toggle->toggleTransition = Toggle::ToggleTransition::None;
  toggle->SetIsOn(true);
  EXPECT_FLOAT_EQ(check->GetCanvasRenderer().GetAlpha(), 1.0f);
  toggle->SetIsOn(false);
  EXPECT_FLOAT_EQ(check->GetCanvasRenderer().GetAlpha(), 0.0f);
}

namespace {

// A slider 400 wide at the canvas centre: fill area and handle area stretched over it.
struct SliderParts {
  Slider* slider;
  RectTransform* fill;
  RectTransform* handle;
};

// Builds the whole hierarchy before handing the fill and handle to the slider, which from then on
// places them through their anchors. The caller must keep the scene alive while it uses the
// returned pointers.
SliderParts MakeSlider(UiScene& scene) {
  GameObject* root = scene.Rect("Slider", nullptr, {0, 0}, {400, 40});
  root->AddComponent<Image>();  // the background takes the presses
  auto* slider = root->AddComponent<Slider>();
  GameObject* fillArea = scene.Rect("Fill Area", root, {0, 0}, {0, 0});
  // Anchors at opposite corners with a size of zero make the area exactly as large as the slider.
  // An anchor x inside it is then the slider's normalized value.
  R(fillArea).SetAnchorMin({0, 0});
  R(fillArea).SetAnchorMax({1, 1});
  GameObject* fill = scene.Rect("Fill", fillArea, {0, 0}, {0, 0});
  fill->AddComponent<Image>();
  GameObject* handleArea = scene.Rect("Handle Area", root, {0, 0}, {0, 0});
  R(handleArea).SetAnchorMin({0, 0});
  R(handleArea).SetAnchorMax({1, 1});
  GameObject* handle = scene.Rect("Handle", handleArea, {0, 0}, {20, 0});
  handle->AddComponent<Image>();
  slider->SetFillRect(&R(fill));
  slider->SetHandleRect(&R(handle));
  slider->SetTargetGraphic(handle->GetComponent<Image>());
  return {slider, &R(fill), &R(handle)};
}

}  // namespace

TEST_F(ControlsTest, SliderFollowsPressAndDragThroughItsSetter) {
  SliderParts s = MakeSlider(scene);
  std::vector<float> values;
  s.slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });

  scene.Input().MoveMouse(scene.Screen({-100, 0}));  // a quarter along
  scene.Input().PressMouse(0);
  scene.Step();
  // The slider spans x -200 to 200, so a press at -100 gives (-100 + 200) / 400 = 0.25.
  EXPECT_FLOAT_EQ(s.slider->Value(), 0.25f);
  EXPECT_FLOAT_EQ(s.fill->AnchorMax().x, 0.25f);
  EXPECT_FLOAT_EQ(s.handle->AnchorMin().x, 0.25f);

  scene.Input().MoveMouse(scene.Screen({300, 0}));  // past the end
  scene.Step();
  EXPECT_FLOAT_EQ(s.slider->Value(), 1.0f);
  scene.Input().ReleaseMouse(0);
  scene.Step();
  // One event for the press and one for the drag, which is clamped to 1; the release changes
  // nothing and adds none.
  EXPECT_EQ(values, (std::vector<float>{0.25f, 1.0f}));

  // Grabbing the handle off-centre keeps the grip: a press moves nothing.
  s.slider->SetValueWithoutNotify(0.5f);
  // At 0.5 the 20-wide handle covers x -10 to 10, so this press lands on it, 5 to the right of its
  // centre.
  scene.Input().MoveMouse(scene.Screen({5, 0}));
  scene.Input().PressMouse(0);
  scene.Step();
  EXPECT_FLOAT_EQ(s.slider->Value(), 0.5f);
  scene.Input().MoveMouse(scene.Screen({45, 0}));
  scene.Step();
  // The grip offset of 5 is taken off the pointer: (45 - 5 + 200) / 400 = 0.6. Without it the
  // value would be 0.6125.
  EXPECT_FLOAT_EQ(s.slider->Value(), 0.6f);
  scene.Input().ReleaseMouse(0);
  scene.Step();
}

TEST_F(ControlsTest, SliderClampsRoundsAndStepsByKeys) {
  SliderParts s = MakeSlider(scene);
  s.slider->SetMinValue(0);
  s.slider->SetMaxValue(10);
  s.slider->SetWholeNumbers(true);
  std::vector<float> values;
  s.slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  s.slider->SetValue(4.4f);
  s.slider->SetValue(99);
  s.slider->SetValue(99);  // unchanged: no event
  // 4.4 rounds to 4 and 99 is clamped to the maximum of 10.
  EXPECT_EQ(values, (std::vector<float>{4, 10}));

  // Keys step the selected slider; with time past the repeat interval since the last step.
  s.slider->Select();
  scene.harness.StepFrames(10, 0.05);
  Key(KeyCode::LeftArrow);
  scene.harness.StepFrames(3, 0.05);
  Key(KeyCode::LeftArrow);
  // With whole numbers a key press moves the value by 1, here from 10 to 9 and then 8.
  EXPECT_EQ(values, (std::vector<float>{4, 10, 9, 8}));

  s.slider->SetDirection(Slider::Direction::RightToLeft);
  scene.harness.StepFrames(3, 0.05);
  Key(KeyCode::LeftArrow);
  EXPECT_FLOAT_EQ(s.slider->Value(), 9) << "left grows a slider that runs right to left";
  // The fill now grows from the right edge, so its left anchor is 1 - 9/10 = 0.1.
  EXPECT_FLOAT_EQ(s.fill->AnchorMin().x, 0.1f);
}

// No navigation links are set, so neighbours are found by position. From Right, the up arrow
// reaches Up although it lies up and to the left, because no button is straight above.
TEST_F(ControlsTest, DirectionKeysMoveTheSelectionBetweenButtons) {
  auto* left = Control<Button>("Left", {-300, 0});
  auto* right = Control<Button>("Right", {300, 0});
  auto* up = Control<Button>("Up", {-300, 300});
  left->Select();
  // Lets time pass the key repeat interval, as in the slider test, so that each key press counts
  // as a move of its own.
  scene.harness.StepFrames(10, 0.05);
  Key(KeyCode::RightArrow);
  EXPECT_EQ(EventSystem::Current()->CurrentSelectedGameObject(), &right->GetGameObject());
  scene.harness.StepFrames(3, 0.05);
  Key(KeyCode::UpArrow);
  EXPECT_EQ(EventSystem::Current()->CurrentSelectedGameObject(), &up->GetGameObject());
}
