// The app's input module: the swipe threshold by touch and by mouse, the detection switch,
// the standard press and click handling underneath, and activation without any selection.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "ui/CustomInputModule.h"
#include "ui/UiTestInput.h"

using namespace engine;
using Tavrel::CustomInputModule;
using tavrel::test::UiScene;

namespace {

class CustomInputModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* go = GameObject::Create("EventSystem");
    es = go->AddComponent<EventSystem>();
    module = go->AddComponent<CustomInputModule>();
    module->AC_CloseApp = [this] { ++closes; };
    scene.Step();
  }
  // One finger from x = `from` to x = `to` (screen pixels) at mid height.
  void Swipe(float from, float to) {
    scene.Input().BeginTouch(0, {from, 540});
    scene.Step();
    scene.Input().MoveTouch(0, {to, 700});
    scene.Step();
    scene.Input().EndTouch(0);
    scene.Step();
  }
  int closes = 0;
  UiScene scene;
  EventSystem* es = nullptr;
  CustomInputModule* module = nullptr;
};

}  // namespace

TEST_F(CustomInputModuleTest, ASwipeFarEnoughLeftCallsTheCloseAction) {
  struct Case {
    const char* name;
    float from, to;
    bool detection;
    int closes;
  };
  const Case cases[] = {
      {"550 to the left", 900, 350, true, 1},
      {"499 to the left", 900, 401, true, 0},
      {"exactly 500", 900, 400, true, 1},
      {"to the right", 100, 900, true, 0},
      {"detection off", 900, 350, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    closes = 0;
    module->isDetection = c.detection;
    Swipe(c.from, c.to);
    EXPECT_EQ(closes, c.closes);
    EXPECT_EQ(module->m_StartPos, (Vector2{c.from, 540}));
    EXPECT_EQ(module->m_EndPos, (Vector2{c.to, 700}));
  }
}

TEST_F(CustomInputModuleTest, AMouseClickStillClicksAndNeverCloses) {
  int clicks = 0;
  GameObject* go = scene.Rect("button", nullptr, {0, 0}, {200, 80});
  go->AddComponent<Image>();
  go->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  tavrel::test::ScriptedMouse(scene).Click({0, 0});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(module->m_EndPos, scene.Screen({0, 0}));

  module->m_offset = 0;  // a threshold of 0: a release where the press was counts
  tavrel::test::ScriptedMouse(scene).Click({0, 0});
  EXPECT_EQ(closes, 1);
}

TEST_F(CustomInputModuleTest, ActiveWithoutInputAndSelectsNothingOnActivation) {
  GameObject* button = scene.Rect("button", nullptr, {0, 0}, {200, 80});
  button->AddComponent<Image>();
  button->AddComponent<Button>();
  EXPECT_EQ(es->CurrentInputModule(), module);

  // The standard module would select the first selected object when it becomes current.
  module->SetEnabled(false);
  scene.Step();
  es->firstSelectedGameObject = button;
  module->SetEnabled(true);
  scene.Step(2);
  EXPECT_EQ(es->CurrentInputModule(), module);
  EXPECT_EQ(es->CurrentSelectedGameObject(), nullptr);
}
