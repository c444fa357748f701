// Button relays: enter, exit, down, up and click actions after the button's own handling,
// the exit action when the button is disabled, and a relay without actions.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "ui/ButtonExtend.h"
#include "ui/ButtonExtend2.h"
#include "ui/UiTestInput.h"

using namespace engine;
using Tavrel::ButtonExtend;
using Tavrel::ButtonExtend2;
using tavrel::test::Notes;
using tavrel::test::ScriptedMouse;
using tavrel::test::UiScene;

namespace {

class ButtonExtendTest : public ::testing::Test {
 protected:
  void SetUp() override { scene.AddEventSystem(); }
  template <class T>
  T* MakeButton() {
    GameObject* go = scene.Rect("button", nullptr, {0, 0}, {200, 80});
    go->AddComponent<Image>();
    auto* b = go->AddComponent<T>();
    b->onClick.AddListener(notes.Note("onClick"));
    return b;
  }
  // Declared before the scene: the engine's teardown disables the buttons, which calls the
  // exit actions, so what they capture must outlive it.
  Notes notes;
  Selectable::SelectionState onEnter{}, onExit{};
  UiScene scene;
  ScriptedMouse mouse{scene};
};

}  // namespace

TEST_F(ButtonExtendTest, HoverActionsRunAfterTheButtonsOwnHandling) {
  auto* b = MakeButton<ButtonExtend>();
  b->AC_OnPointerEnter = [this, b] { onEnter = b->CurrentSelectionState(); notes.list.push_back("enter"); };
  b->AC_OnPointerExit = [this, b] { onExit = b->CurrentSelectionState(); notes.list.push_back("exit"); };
  mouse.MoveTo({0, 0});
  mouse.Press();
  mouse.Release();
  mouse.MoveTo({500, 300});
  EXPECT_EQ(notes.list, (std::vector<std::string>{"enter", "onClick", "exit"}));
  EXPECT_EQ(onEnter, Selectable::SelectionState::Highlighted);
  EXPECT_NE(onExit, Selectable::SelectionState::Highlighted);
}

TEST_F(ButtonExtendTest, DisablingCallsTheExitActionEvenWithoutAHover) {
  auto* b = MakeButton<ButtonExtend>();
  b->AC_OnPointerExit = notes.Note("exit");
  b->SetEnabled(false);
  EXPECT_EQ(notes.list, (std::vector<std::string>{"exit"}));

  auto* b2 = MakeButton<ButtonExtend2>();
  b2->OnPointerExitAC = notes.Note("exit 2");
  b2->SetEnabled(false);
  EXPECT_EQ(notes.list, (std::vector<std::string>{"exit", "exit 2"}));
}

TEST_F(ButtonExtendTest, WithoutActionsItIsAPlainButton) {
  MakeButton<ButtonExtend>();
  mouse.Click({0, 0});
  mouse.MoveTo({500, 300});
  EXPECT_EQ(notes.list, (std::vector<std::string>{"onClick"}));
}

TEST_F(ButtonExtendTest, SecondKindRelaysEveryPointerEventInOrder) {
  auto* b = MakeButton<ButtonExtend2>();
  b->OnPointerEnterAC = notes.Note("enter");
  b->OnPointerDownAC = notes.Note("down");
  b->OnPointerUpAC = notes.Note("up");
  b->OnClickAC = notes.Note("click");
  b->OnPointerExitAC = notes.Note("exit");
  mouse.Click({0, 0});
  mouse.MoveTo({500, 300});
  EXPECT_EQ(notes.list, (std::vector<std::string>{"enter", "down", "up", "onClick", "click", "exit"}));

  b->SetInteractable(false);  // the click handling fires nothing, the click action still follows it
  notes.list.clear();
  mouse.Click({0, 0});
  EXPECT_EQ(notes.list, (std::vector<std::string>{"enter", "down", "up", "click"}));
}
