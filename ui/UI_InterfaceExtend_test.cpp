// The plain pointer relay: down, begin drag, drag, end drag, up and scroll with the event's
// pointer record; the start and frame actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "ui/UI_InterfaceExtend.h"
#include "ui/UiTestInput.h"

using namespace engine;
using Tavrel::UI_InterfaceExtend;
using tavrel::test::Notes;
using tavrel::test::ScriptedMouse;
using tavrel::test::UiScene;

// Each note holds the action's name and the x of its record, so one comparison of the list checks
// the order, the count and the positions.
TEST(UI_InterfaceExtendTest, RelaysPointerEventsWithTheirRecords) {
  // Declared before the scene and so destroyed after it, since the actions hold a reference to it.
  Notes notes;
  UiScene scene;
  scene.AddEventSystem();
  ScriptedMouse mouse(scene);
  GameObject* go = scene.Rect("area", nullptr, {0, 0}, {400, 400});
  // The relay is not a graphic; the image gives the pointer something to hit.
  go->AddComponent<Image>();
  auto* relay = go->AddComponent<UI_InterfaceExtend>();
  auto note = [&](const char* what) {
    // `what` is captured by value: it is a parameter of the outer lambda and is gone by the time
    // the action runs.
    return [&notes, what](PointerEventData& e) {
      notes.list.push_back(std::string(what) + " " + std::to_string(static_cast<int>(e.position.x)));
    };
  };
  relay->AC_PointerDown = note("down");
  relay->AC_BeginDrag = note("begin");
  relay->AC_Drag = note("drag");
  relay->AC_EndDrag = note("end");
  relay->AC_PointerUp = note("up");
  relay->AC_Scroll = [&](PointerEventData& e) { notes.list.push_back("scroll " + std::to_string(static_cast<int>(e.scrollDelta.y))); };

  // Records carry screen positions: canvas x 0 is at cx, and x 50 is at cx + 50.
  const float cx = scene.Screen({0, 0}).x;
  mouse.MoveTo({0, 0});
  mouse.Press();
  mouse.MoveTo({5, 0});  // within the drag threshold: no drag yet
  mouse.MoveTo({50, 0});
  mouse.Release();
  scene.Input().ScrollMouse({0, 3});
  scene.Step();
  auto at = [cx](const char* what, float x) { return std::string(what) + " " + std::to_string(static_cast<int>(cx + x)); };
  // The move to 50 gives both the begin and the first drag, and the release gives up before end.
  EXPECT_EQ(notes.list, (std::vector<std::string>{at("down", 0), at("begin", 50), at("drag", 50), at("up", 50), at("end", 50),
                                                   "scroll 3"}));
}

TEST(UI_InterfaceExtendTest, StartOnceAndEveryFrame) {
  // Declared before the scene, as the actions count through references.
  int starts = 0, frames = 0;
  UiScene scene;
  auto* relay = scene.Rect("area", nullptr, {0, 0}, {10, 10})->AddComponent<UI_InterfaceExtend>();
  relay->AC_Start = [&] { ++starts; };
  relay->AC_Update = [&] { ++frames; };
  scene.Step(3);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(frames, 3);
  relay->AC_Update = nullptr;  // an unassigned action is skipped
  scene.Step();
  EXPECT_EQ(frames, 3);
}
