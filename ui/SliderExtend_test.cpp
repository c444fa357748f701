// Slider relays: begin and end of a drag, value changes that fire only when asked, and
// navigation steps that always fire.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "ui/SliderExtend.h"
#include "ui/UiTestInput.h"

using namespace engine;
using Tavrel::SliderExtend;
using tavrel::test::ScriptedMouse;
using tavrel::test::UiScene;

namespace {

RectTransform& R(GameObject* go) { return static_cast<RectTransform&>(go->GetTransform()); }

class SliderExtendTest : public ::testing::Test {
 protected:
  // A slider 400 wide at the canvas centre, 0 to 1, with a handle in a stretched area.
  void SetUp() override {
    scene.AddEventSystem();
    GameObject* root = scene.Rect("slider", nullptr, {0, 0}, {400, 40});
    root->AddComponent<Image>();
    slider = root->AddComponent<SliderExtend>();
    GameObject* area = scene.Rect("area", root, {0, 0}, {0, 0});
    R(area).SetAnchorMin({0, 0});
    R(area).SetAnchorMax({1, 1});
    GameObject* handle = scene.Rect("handle", area, {0, 0}, {20, 0});
    handle->AddComponent<Image>();
    slider->SetHandleRect(&R(handle));
    slider->onValueChanged.AddListener([this](float v) { fired.push_back(v); });
    slider->BeginDragAC = [this] { begins.push_back(slider->Value()); };
    slider->EndDragAC = [this] { ends.push_back(slider->Value()); };
  }
  std::vector<float> fired, begins, ends;
  UiScene scene;
  ScriptedMouse mouse{scene};
  SliderExtend* slider = nullptr;
};

}  // namespace

TEST_F(SliderExtendTest, DraggingMovesTheHandleWithoutFiringAndReportsBeginAndEnd) {
  mouse.MoveTo({-100, 0});  // a quarter along
  mouse.Press();
  EXPECT_EQ(begins, (std::vector<float>{0.25f})) << "after the slider's own press handling";
  mouse.MoveTo({100, 0});
  EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
  EXPECT_FLOAT_EQ(slider->HandleRect()->AnchorMin().x, 0.75f);
  mouse.Release();
  EXPECT_EQ(ends, (std::vector<float>{0.75f}));
  EXPECT_TRUE(fired.empty());

  // A direction key on the selected slider steps it and fires even so.
  ASSERT_EQ(EventSystem::Current()->CurrentSelectedGameObject(), &slider->GetGameObject());
  scene.Input().PressKey(KeyCode::RightArrow);
  scene.Input().ReleaseKey(KeyCode::RightArrow);
  scene.Step(2);
  EXPECT_FLOAT_EQ(slider->Value(), 0.85f);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_FLOAT_EQ(fired[0], 0.85f);
}

TEST_F(SliderExtendTest, SettingTheValueFiresOnlyWhenAsked) {
  slider->SetValue(2);  // clamped
  EXPECT_FLOAT_EQ(slider->Value(), 1);
  EXPECT_TRUE(fired.empty());
  slider->IsSendCallBack = true;
  slider->SetValue(0.4f);
  slider->SetValue(0.4f);  // no change, no event
  EXPECT_EQ(fired, (std::vector<float>{0.4f}));

  mouse.MoveTo({100, 0});
  mouse.Press();
  mouse.Release();
  EXPECT_EQ(fired, (std::vector<float>{0.4f, 0.75f})) << "presses go through the same setter";
}
