// Pointer events from scripted input: hover, press, click, drag, drop, scroll, touches; raycast
// order; canvas groups that let the pointer through; failures in handlers.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"

using namespace engine;
using tavrel::test::LogRecorder;
using tavrel::test::UiScene;

namespace {

// Shared by the handlers below, which hold no reference to the fixture. A test outside EventTest
// has to clear it itself, or it would start with what the last one left.
std::vector<std::string> g_log;

// Notes every pointer event it hears as "<object>.<event>".
struct Probe : UIBehaviour, IPointerEnterHandler, IPointerExitHandler, IPointerDownHandler, IPointerUpHandler,
               IPointerClickHandler, IBeginDragHandler, IDragHandler, IEndDragHandler, IDropHandler, IScrollHandler {
  void Note(const char* what) { g_log.push_back(ObjectName() + "." + what); }
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData& d) override { Note(d.clickCount == 2 ? "double" : "click"); }
  void OnBeginDrag(PointerEventData&) override { Note("begin"); }
  void OnDrag(PointerEventData&) override { Note("drag"); }
  void OnEndDrag(PointerEventData&) override { Note("end"); }
  void OnDrop(PointerEventData&) override { Note("drop"); }
  void OnScroll(PointerEventData& d) override { Note(d.scrollDelta.y > 0 ? "scroll-up" : "scroll-down"); }
};

// Presses and clicks only: no drag handler, so moving while pressed drags nothing.
struct Clicker : UIBehaviour, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
  void OnPointerDown(PointerEventData&) override { g_log.push_back(ObjectName() + ".down"); }
  void OnPointerUp(PointerEventData&) override { g_log.push_back(ObjectName() + ".up"); }
  void OnPointerClick(PointerEventData&) override { g_log.push_back(ObjectName() + ".click"); }
};

struct Failing : UIBehaviour, IPointerDownHandler {
  void OnPointerDown(PointerEventData&) override { throw std::runtime_error("handler broke"); }
};

// MoveTo, Press and Release each feed one input and run one frame, so a test can Take the events
// after each step and see their order frame by frame.
class EventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    scene.AddEventSystem();
  }
  // An image that is a pointer target, with a probe.
  template <class Handler = Probe>
  GameObject* Target(const std::string& name, Vector2 pos, Vector2 size = {200, 200}, GameObject* parent = nullptr) {
    GameObject* go = scene.Rect(name, parent, pos, size);
    // The raycaster hits graphics, so the image makes the object a target; the handler alone would
    // not be hit.
    go->AddComponent<Image>();
    go->AddComponent<Handler>();
    return go;
  }
  void MoveTo(Vector2 canvasPoint) {
    scene.Input().MoveMouse(scene.Screen(canvasPoint));
    scene.Step();
  }
  void Press() {
    scene.Input().PressMouse(0);
    scene.Step();
  }
  void Release() {
    scene.Input().ReleaseMouse(0);
    scene.Step();
  }
  // Empties the log as it returns it, so each check sees just the events since the last one.
  std::vector<std::string> Take() { return std::exchange(g_log, {}); }
  UiScene scene;
};

}  // namespace

TEST_F(EventTest, HoverEntersAndExitsUpToTheCommonParent) {
  GameObject* parent = scene.Rect("P", nullptr, {0, 0}, {1000, 400});
  // P has a probe but no graphic: it is entered through its children, as hover runs from the hit
  // object up to its parents.
  parent->AddComponent<Probe>();
  Target("A", {-300, 0}, {200, 200}, parent);
  Target("B", {300, 0}, {200, 200}, parent);
  MoveTo({-300, 0});
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.enter", "P.enter"}));
  MoveTo({-290, 10});
  EXPECT_EQ(Take(), std::vector<std::string>{}) << "moving inside sends nothing";
  // P is above both A and B, so passing from one to the other leaves it entered and it hears
  // nothing. At the next point nothing lies under the pointer, and both exits are sent, child
  // first.
  MoveTo({300, 0});
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.exit", "B.enter"}));
  MoveTo({900, 500});
  EXPECT_EQ(Take(), (std::vector<std::string>{"B.exit", "P.exit"}));
}

TEST_F(EventTest, PressAndReleaseOverTheSameObjectClicks) {
  Target("A", {0, 0});
  MoveTo({0, 0});
  Take();
  Press();
  EXPECT_EQ(Take(), std::vector<std::string>{"A.down"});
  Release();
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.up", "A.click"}));

  // A second click soon after counts as a double click.
  Press();
  // No frames are waited between the clicks, so the second follows in time and is noted as
  // "A.double" in place of "A.click".
  Release();
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.down", "A.up", "A.double"}));
}

TEST_F(EventTest, PressFedWithItsReleaseSpansTwoFrames) {
  Target<Clicker>("A", {0, 0});
  scene.Input().MoveMouse(scene.Screen({0, 0}));
  scene.Input().PressMouse(0);
  scene.Input().ReleaseMouse(0);
  // All three inputs are queued before the first frame. The press is taken in it and the release
  // is held for the next, so a click faster than a frame is still heard as down and then up.
  scene.Step();
  EXPECT_EQ(Take(), std::vector<std::string>{"A.down"});
  scene.Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.up", "A.click"}));
}

TEST_F(EventTest, ReleaseAwayFromThePressedObjectIsNoClick) {
  Target<Clicker>("A", {-300, 0});
  Target<Clicker>("B", {300, 0});
  MoveTo({-300, 0});
  Press();
  MoveTo({300, 0});
  Release();
  // The up event goes to A, which took the press, although the pointer is over B. A click needs
  // the same object under both, so neither gets one.
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.down", "A.up"}));
}

TEST_F(EventTest, DragBeginsPastTheThresholdAndEndsWithADrop) {
  Target("A", {-300, 0});
  Target("B", {300, 0});
  MoveTo({-300, 0});
  Take();
  Press();
  MoveTo({-295, 0});  // 5 pixels: under the threshold of 10
  EXPECT_EQ(Take(), std::vector<std::string>{"A.down"});
  // This is 50 pixels from the press, past the 10, so begin and the first drag come in the same
  // frame.
  MoveTo({-250, 0});
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.begin", "A.drag"}));
  // Hover is brought up to date before the drag is sent, hence exit and enter ahead of "A.drag".
  MoveTo({300, 0});
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.exit", "B.enter", "A.drag"}));
  Release();
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.up", "B.drop", "A.end"})) << "no click: released over another object";
}

TEST_F(EventTest, ScrollGoesToWhatIsUnderThePointer) {
  Target("A", {0, 0});
  MoveTo({0, 0});
  Take();
  scene.Input().ScrollMouse({0, 1});
  scene.Step();
  scene.Input().ScrollMouse({0, -2});
  scene.Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.scroll-up", "A.scroll-down"}));
}

TEST_F(EventTest, TouchPressReleaseClicksAndLeaves) {
  // Without a mouse the touch is the sole source of pointer events, so none from a resting mouse
  // mix in.
  scene.Input().SetMousePresent(false);
  Target("A", {0, 0});
  scene.Input().BeginTouch(7, scene.Screen({0, 0}));
  scene.Step();
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.enter", "A.down"}));
  scene.Input().EndTouch(7);
  scene.Step();
  // A lifted finger hovers over nothing, so the exit follows the click in the same frame, unlike
  // with a mouse.
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.up", "A.click", "A.exit"}));

  // A touch that begins and ends in one feeding still presses first, then releases.
  scene.Input().BeginTouch(8, scene.Screen({0, 0}));
  scene.Input().EndTouch(8);
  scene.Step(2);
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.enter", "A.down", "A.up", "A.click", "A.exit"}));
}

TEST_F(EventTest, TopmostTargetTakesThePress) {
  // Overlapping: "Top" is the later sibling, so it is drawn last and hit first.
  Target<Clicker>("Bottom", {0, 0});
  GameObject* top = Target<Clicker>("Top", {50, 0});
  // Bottom covers x from -100 to 100 and Top from -50 to 150, so 40 lies on both.
  MoveTo({40, 0});
  Press();
  Release();
  EXPECT_EQ(Take(), (std::vector<std::string>{"Top.down", "Top.up", "Top.click"}));

  top->GetComponent<Image>()->SetRaycastTarget(false);
  Press();
  Release();
  EXPECT_EQ(Take(), (std::vector<std::string>{"Bottom.down", "Bottom.up", "Bottom.click"}));

  // A canvas of a higher sorting order lies above, whatever the creation order.
  GameObject* overlay = GameObject::CreateWith<RectTransform>("Overlay");
  overlay->AddComponent<Canvas>()->sortingOrder = 5;
  overlay->AddComponent<GraphicRaycaster>();
  Target<Clicker>("Popup", {0, 0}, {200, 200}, overlay);
  scene.Step();
  // Gives the first canvas an order too, still below 5, so Popup wins by sorting order. The
  // pointer has not moved since 40, which is inside Popup.
  scene.canvas->sortingOrder = 1;
  Press();
  Release();
  EXPECT_EQ(Take(), (std::vector<std::string>{"Popup.down", "Popup.up", "Popup.click"}));
}

TEST_F(EventTest, CanvasGroupThatStopsBlockingLetsThePointerThroughAndBack) {
  Target<Clicker>("Below", {0, 0});
  GameObject* panel = scene.Rect("Panel", nullptr, {0, 0}, {400, 400});
  auto* group = panel->AddComponent<CanvasGroup>();
  Target<Clicker>("Above", {0, 0}, {200, 200}, panel);
  MoveTo({0, 0});

  // The pointer rests at (0, 0) through the whole test, so what it hits must be worked out anew
  // after each change to a group.
  group->SetBlocksRaycasts(false);
  Press();
  Release();
  EXPECT_EQ(Take(), (std::vector<std::string>{"Below.down", "Below.up", "Below.click"}));
  group->SetBlocksRaycasts(true);
  Press();
  Release();
  EXPECT_EQ(Take(), (std::vector<std::string>{"Above.down", "Above.up", "Above.click"}));

  // A child group that ignores its parents is not let through by them.
  GameObject* inner = scene.Rect("Inner", panel, {0, 0}, {300, 300});
  inner->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
  // Puts Inner before Above among the panel's children, so Above is drawn over it. With the
  // panel's group not blocking, Above is passed over, yet Inner's images still take the press
  // since its group ignores the panel's.
  inner->GetTransform().SetSiblingIndex(0);
  scene.Rect("Deep", inner, {0, 0}, {100, 100})->AddComponent<Image>();
  Target<Clicker>("Deepest", {0, 0}, {100, 100}, inner);
  group->SetBlocksRaycasts(false);
  scene.Step();
  Press();
  Release();
  EXPECT_EQ(Take(), (std::vector<std::string>{"Deepest.down", "Deepest.up", "Deepest.click"}));
}

TEST_F(EventTest, NoEventsWithoutFocusOnTheDesktop) {
  Target<Clicker>("A", {0, 0});
  MoveTo({0, 0});
  scene.harness.Engine().SetFocused(false);
  Press();
  Release();
  EXPECT_EQ(Take(), std::vector<std::string>{});
  // What was pressed without focus is not made up for: one down, up and click follow, from the
  // second press.
  scene.harness.Engine().SetFocused(true);
  Press();
  Release();
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.down", "A.up", "A.click"}));
}

TEST_F(EventTest, FailingHandlerIsLoggedAndTheNextHandlerStillHears) {
  LogRecorder log;
  GameObject* a = Target<Failing>("A", {0, 0});
  // Added after Failing on the same object, so "A.down" shows that delivery went on past the
  // exception.
  a->AddComponent<Clicker>();
  MoveTo({0, 0});
  Press();
  EXPECT_EQ(log.Count(LogType::Exception, "handler broke"), 1);
  EXPECT_EQ(Take(), std::vector<std::string>{"A.down"});
}

TEST_F(EventTest, EventTriggerEntriesRunByKind) {
  GameObject* a = Target<Clicker>("A", {0, 0});
  auto* trigger = a->AddComponent<EventTrigger>();
  // The kinds are mixed in the list: the down entry runs at the press though it stands second, and
  // the two click entries run in list order. They come after Clicker's own notes, as the trigger
  // was added later.
  for (auto [type, name] : {std::pair{EventTriggerType::PointerClick, "t.click1"}, std::pair{EventTriggerType::PointerDown, "t.down"},
                            std::pair{EventTriggerType::PointerClick, "t.click2"}}) {
    EventTrigger::Entry e;
    e.eventID = type;
    e.callback.AddListener([n = std::string(name)](BaseEventData&) { g_log.push_back(n); });
    trigger->triggers.push_back(std::move(e));
  }
  MoveTo({0, 0});
  Press();
  Release();
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.down", "t.down", "A.up", "A.click", "t.click1", "t.click2"}));
}

TEST_F(EventTest, SelectionChangeDeselectsTheOldObject) {
  struct Selectee : UIBehaviour, ISelectHandler, IDeselectHandler {
    void OnSelect(BaseEventData&) override { g_log.push_back(ObjectName() + ".select"); }
    void OnDeselect(BaseEventData&) override { g_log.push_back(ObjectName() + ".deselect"); }
  };
  GameObject* a = Target<Selectee>("A", {-300, 0});
  GameObject* b = Target<Selectee>("B", {300, 0});
  EventSystem* es = EventSystem::Current();
  ASSERT_NE(es, nullptr);
  es->SetSelectedGameObject(a);
  // Selecting what is already selected returns early, so the log has one "A.select".
  es->SetSelectedGameObject(a);
  es->SetSelectedGameObject(b);
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.select", "A.deselect", "B.select"}));
  // A press on something that takes no selection clears it.
  Target<Clicker>("C", {0, 300});
  MoveTo({0, 300});
  Press();
  EXPECT_EQ(es->CurrentSelectedGameObject(), nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{"B.deselect", "C.down"}));
}

namespace {

// A module that notes where presses and releases were, and when it heard of them.
struct NotingModule : StandaloneInputModule {
  void OnPointerPressed(PointerEventData& d) override { g_log.push_back("pressed at " + std::to_string(int(d.position.x))); }
  void OnPointerReleased(PointerEventData& d) override { g_log.push_back("released at " + std::to_string(int(d.position.x))); }
};

}  // namespace

TEST(InputModuleTest, DerivedModuleHearsPressesAndReleasesBetweenDropAndDragEnd) {
  g_log.clear();
  UiScene scene;
  GameObject* es = GameObject::Create("EventSystem");
  es->AddComponent<EventSystem>();
  es->AddComponent<NotingModule>();
  // The Tick that switches a module in does not call its Process, so this frame is spent before
  // the first touch is fed.
  scene.Step();
  for (auto [name, x] : {std::pair{"A", -300.0f}, std::pair{"B", 300.0f}}) {
    GameObject* go = scene.Rect(name, nullptr, {x, 0}, {200, 200});
    go->AddComponent<Image>();
    go->AddComponent<Probe>();
  }
  scene.Input().SetMousePresent(false);
  scene.Input().BeginTouch(1, scene.Screen({-300, 0}));
  scene.Step();
  scene.Input().MoveTouch(1, scene.Screen({300, 0}));
  scene.Step();
  scene.Input().EndTouch(1);
  scene.Step();
  // Screen x is 960 plus canvas x here, so the press at -300 is noted as 660 and the release at
  // 300 as 1260. The touch's exit comes last, after the drag has ended.
  EXPECT_EQ(g_log, (std::vector<std::string>{"A.enter", "A.down", "pressed at 660", "A.exit", "B.enter", "A.begin", "A.drag",
                                             "A.up", "B.drop", "released at 1260", "A.end", "B.exit"}));
}

TEST_F(EventTest, MaskedOutPartsOfAGraphicAreNotHit) {
  GameObject* view = scene.Rect("View", nullptr, {0, 0}, {200, 200});
  view->AddComponent<RectMask2D>();
  // Wide runs from -400 to 400 but View shows -100 to 100 of it: 300 is cut off and must miss, 50
  // is visible and must hit.
  Target<Clicker>("Wide", {0, 0}, {800, 100}, view);
  MoveTo({300, 0});  // on the graphic, outside the mask
  Press();
  Release();
  EXPECT_EQ(Take(), std::vector<std::string>{});
  MoveTo({50, 0});
  Press();
  Release();
  EXPECT_EQ(Take(), (std::vector<std::string>{"Wide.down", "Wide.up", "Wide.click"}));
}
