// Toggle relays: enter and exit actions after the toggle's own handling, and the exit action
// on release, before the toggle flips through its click.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "ui/ToggleExtend.h"
#include "ui/UiTestInput.h"

using namespace engine;
using Tavrel::ToggleExtend;
using tavrel::test::Notes;
using tavrel::test::ScriptedMouse;
using tavrel::test::UiScene;

TEST(ToggleExtendTest, ReleaseCallsTheExitActionAndTheToggleStillFlips) {
  Notes notes;  // outlives the scene, whose teardown may still call actions
  UiScene scene;
  scene.AddEventSystem();
  ScriptedMouse mouse(scene);
  GameObject* go = scene.Rect("toggle", nullptr, {0, 0}, {200, 80});
  go->AddComponent<Image>();
  auto* t = go->AddComponent<ToggleExtend>();
  t->onValueChanged.AddListener([&](bool on) { notes.list.push_back(on ? "on" : "off"); });
  t->AC_OnPointerEnter = notes.Note("enter");
  t->AC_OnPointerExit = notes.Note("exit");

  mouse.MoveTo({0, 0});
  mouse.Press();
  EXPECT_EQ(notes.list, (std::vector<std::string>{"enter"}));
  mouse.Release();
  EXPECT_EQ(notes.list, (std::vector<std::string>{"enter", "exit", "on"}));
  EXPECT_TRUE(t->IsOn());
  mouse.MoveTo({500, 300});
  EXPECT_EQ(notes.list, (std::vector<std::string>{"enter", "exit", "on", "exit"}));
}
