// Dropdowns driven by scripted pointer and key input: the list opens on a click, an item
// chooses, a click elsewhere or cancel closes without a change; values kept within the options;
// options changed while the list is open; a copy that works as the original does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DropdownTestParts.h"
#include "engine/ui/Button.h"
#include "engine/ui/SceneObjectCopy.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;
using tavrel::test::DropdownParts;
using tavrel::test::LogRecorder;
using tavrel::test::UiScene;

namespace {

// Each test gets a fresh scene with one dropdown of three options, whose onValueChanged listener
// appends to changes. Comparing changes with a whole vector therefore checks both which values
// were sent and how many times.
class DropdownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.AddEventSystem();
    parts = tavrel::test::MakeDropdown(scene, {0, 200}, {"Easy", "Normal", "Hard"});
    parts.dropdown->onValueChanged.AddListener([this](int v) { changes.push_back(v); });
  }
  void Key(KeyCode k) {
    scene.Input().PressKey(k);
    scene.Input().ReleaseKey(k);
    scene.Step(2);
  }
  // An arrow key held for a frame, long enough after the last key that the input module
  // takes it as a move of its own (it spaces actions out).
  void Move(KeyCode k) {
    scene.Step(40);
    scene.Input().PressKey(k);
    scene.Step();
    scene.Input().ReleaseKey(k);
    scene.Step();
  }
  // The labels of the open list's items, in order.
  std::vector<std::string> ShownItems() const {
    std::vector<std::string> out;
    // A closed list gives an empty result, and so does an open one without options, so a test that
    // must tell them apart checks IsExpanded as well.
    GameObject* list = parts.dropdown->List();
    if (!list) return out;
    Transform* content = list->GetTransform().Find("Viewport/Content");
    // The first child of the content is an inactive item, so the filter leaves it out; the option
    // with index i is child i + 1.
    for (Transform* item : content->Children())
      if (item->GetGameObject().ActiveSelf()) out.push_back(item->Find("Item Label")->GetGameObject().GetComponent<Text>()->GetText());
    return out;
  }
  UiScene scene;
  DropdownParts parts;
  std::vector<int> changes;
};

}  // namespace

TEST_F(DropdownTest, AClickOpensTheListAndAnItemChoosesOnce) {
  Dropdown& d = *parts.dropdown;
  EXPECT_EQ(parts.caption->GetText(), "Easy");
  EXPECT_FALSE(parts.templateRect->GetGameObject().ActiveSelf()) << "the template is kept inactive";

  scene.Click(parts.position);
  ASSERT_TRUE(d.IsExpanded());
  EXPECT_EQ(ShownItems(), (std::vector<std::string>{"Easy", "Normal", "Hard"}));
  auto& list = static_cast<RectTransform&>(d.List()->GetTransform());
  EXPECT_FLOAT_EQ(list.GetRect().height, 3 * DropdownParts::kItemHeight) << "the list fits its items";
  Transform* content = d.List()->GetTransform().Find("Viewport/Content");
  // Value is 0, so the checked toggle is that of child 1, "Easy"; child 2 is "Normal" and stays
  // unchecked.
  EXPECT_TRUE(content->GetChild(1)->GetGameObject().GetComponent<Toggle>()->IsOn()) << "the chosen option is checked";
  EXPECT_FALSE(content->GetChild(2)->GetGameObject().GetComponent<Toggle>()->IsOn());

  scene.Click(parts.ItemPoint(2));
  EXPECT_EQ(changes, std::vector<int>{2});
  EXPECT_EQ(d.Value(), 2);
  EXPECT_EQ(parts.caption->GetText(), "Hard");
  EXPECT_FALSE(d.IsExpanded()) << "the list is destroyed on close";
  // Selection is back on the dropdown itself: the clicked item is gone with the list, so keys need
  // another object to act on.
  EXPECT_EQ(EventSystem::Current()->CurrentSelectedGameObject(), &d.GetGameObject());

  // Choosing the option already chosen closes the list without an event.
  scene.Click(parts.position);
  scene.Click(parts.ItemPoint(2));
  EXPECT_FALSE(d.IsExpanded());
  EXPECT_EQ(changes, std::vector<int>{2});

  // A dropdown that is not interactable does not open.
  d.SetInteractable(false);
  scene.Click(parts.position);
  EXPECT_FALSE(d.IsExpanded());
}

TEST_F(DropdownTest, AClickElsewhereOrCancelClosesWithoutAChange) {
  // A real target away from the dropdown shows whether the closing click is passed on. The first
  // click on it only closes the list and leaves clicks at 0; the second, with the list gone, makes
  // it 1.
  auto* button = scene.Add<Image>("Button", {600, 0}, {200, 80})->GetGameObject().AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });

  scene.Click(parts.position);
  ASSERT_TRUE(parts.dropdown->IsExpanded());
  scene.Click({600, 0});
  EXPECT_FALSE(parts.dropdown->IsExpanded());
  EXPECT_EQ(clicks, 0) << "the click that closes the list goes no further";
  scene.Click({600, 0});
  EXPECT_EQ(clicks, 1);

  // A click on the box while the list is open closes it too.
  scene.Click(parts.position);
  scene.Click(parts.position);
  EXPECT_FALSE(parts.dropdown->IsExpanded());

  // By keys: submit opens, cancel closes.
  parts.dropdown->Select();
  Key(KeyCode::Return);
  EXPECT_TRUE(parts.dropdown->IsExpanded());
  Key(KeyCode::Escape);
  EXPECT_FALSE(parts.dropdown->IsExpanded());
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(parts.dropdown->Value(), 0);
}

TEST_F(DropdownTest, KeysMoveThroughTheItemsAndChoose) {
  parts.dropdown->Select();
  Key(KeyCode::Return);
  ASSERT_TRUE(parts.dropdown->IsExpanded());
  Transform* content = parts.dropdown->List()->GetTransform().Find("Viewport/Content");
  EXPECT_EQ(EventSystem::Current()->CurrentSelectedGameObject(), &content->GetChild(1)->GetGameObject())
      << "the chosen item has the selection";
  // From child 1 two moves reach child 3, "Hard". The third finds no item further down and must
  // leave the selection there rather than wrap to the top.
  Move(KeyCode::DownArrow);
  Move(KeyCode::DownArrow);
  EXPECT_EQ(EventSystem::Current()->CurrentSelectedGameObject(), &content->GetChild(3)->GetGameObject())
      << "down moves item by item, never to what catches clicks elsewhere";
  Move(KeyCode::DownArrow);
  EXPECT_EQ(EventSystem::Current()->CurrentSelectedGameObject(), &content->GetChild(3)->GetGameObject());
  Key(KeyCode::Return);
  EXPECT_EQ(changes, std::vector<int>{2});
  EXPECT_FALSE(parts.dropdown->IsExpanded());
  EXPECT_EQ(EventSystem::Current()->CurrentSelectedGameObject(), &parts.dropdown->GetGameObject());
}

TEST_F(DropdownTest, TheValueStaysWithinTheOptions) {
  // Rows run in order on one dropdown, each starting from the value the row before left. So the
  // second row sets 1 on top of 1 and expects no event, while 7 is brought down to the last index
  // 2, -5 up to 0 and 99 down to 2 again. Reordering rows would change the expected events.
  struct Case {
    int set;
    bool notify;
    int value;
    std::string caption;
    std::vector<int> changes;
  } cases[] = {
      {1, true, 1, "Normal", {1}},
      {1, true, 1, "Normal", {}},  // no change, no event
      {7, true, 2, "Hard", {2}},
      {-5, true, 0, "Easy", {0}},
      {99, false, 2, "Hard", {}},
  };
  for (const Case& c : cases) {
    changes.clear();
    if (c.notify) {
      parts.dropdown->SetValue(c.set);
    } else {
      parts.dropdown->SetValueWithoutNotify(c.set);
    }
    EXPECT_EQ(parts.dropdown->Value(), c.value) << "set " << c.set;
    EXPECT_EQ(parts.caption->GetText(), c.caption) << "set " << c.set;
    EXPECT_EQ(changes, c.changes) << "set " << c.set;
  }
}

TEST_F(DropdownTest, OptionsClearedWhileOpenCloseTheList) {
  Dropdown& d = *parts.dropdown;
  // Starts from the last option so that the fall to 0 when the options go is visible.
  d.SetValue(2);
  changes.clear();
  scene.Click(parts.position);
  ASSERT_TRUE(d.IsExpanded());

  d.ClearOptions();
  EXPECT_FALSE(d.IsExpanded());
  EXPECT_EQ(d.Value(), 0);
  EXPECT_EQ(parts.caption->GetText(), "");
  scene.Click(parts.ItemPoint(1));  // where an item was
  EXPECT_TRUE(changes.empty()) << "the chosen index follows the options without an event";

  // Opened empty, the list shows nothing and closes on a click.
  scene.Click(parts.position);
  EXPECT_TRUE(d.IsExpanded());
  EXPECT_TRUE(ShownItems().empty());
  scene.Click(parts.ItemPoint(0));
  EXPECT_FALSE(d.IsExpanded());

  d.AddOptions(std::vector<Dropdown::OptionData>{{"Left", nullptr}, {"Right", nullptr}});
  // The value stayed 0 while there were no options, so the first new one fills the caption at
  // once. That sends no event either, as changes later holds just the 1 that was clicked.
  EXPECT_EQ(parts.caption->GetText(), "Left");
  scene.Click(parts.position);
  EXPECT_EQ(ShownItems(), (std::vector<std::string>{"Left", "Right"}));
  scene.Click(parts.ItemPoint(1));
  EXPECT_EQ(changes, std::vector<int>{1});
}

TEST_F(DropdownTest, ItemsRightInTheTemplateGrowItOnce) {
  Transform* item = parts.templateRect->Find("Viewport/Content/Item");
  // The item must leave the viewport before the next line destroys it, or it would be destroyed
  // along with it.
  item->SetParent(parts.templateRect, false);
  GameObject::DestroyImmediate(&parts.templateRect->Find("Viewport")->GetGameObject());
  // Makes the template one item high, so opening with three has to add two: 50 + 2 * 50 = 150.
  // Counting the growth twice would give a taller list.
  static_cast<RectTransform&>(*parts.templateRect).SetSizeDelta({0, DropdownParts::kItemHeight});
  scene.Click(parts.position);
  ASSERT_TRUE(parts.dropdown->IsExpanded());
  auto& list = static_cast<RectTransform&>(parts.dropdown->List()->GetTransform());
  EXPECT_FLOAT_EQ(list.GetRect().height, 3 * DropdownParts::kItemHeight);
  scene.Click(parts.ItemPoint(2));
  EXPECT_EQ(changes, std::vector<int>{2});
}

// The button under the click shows whether the catcher is gone: if "Blocker" outlived its
// dropdown, it would take the click and clicks would stay 0.
TEST_F(DropdownTest, ADropdownDestroyedOpenTakesItsListAndClickCatcherWithIt) {
  LogRecorder log;
  auto* button = scene.Add<Image>("Button", {600, 0}, {200, 80})->GetGameObject().AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  scene.Click(parts.position);
  ASSERT_TRUE(parts.dropdown->IsExpanded());
  GameObject::Destroy(&parts.dropdown->GetGameObject());
  // Destroy takes effect during a frame, so one is run before looking for what is left.
  scene.Step();
  EXPECT_EQ(GameObject::Find("Blocker"), nullptr);
  scene.Click({600, 0});
  EXPECT_EQ(clicks, 1) << "nothing is left to catch the click";
  EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST_F(DropdownTest, AScrollingListKeepsItsHeight) {
  parts.templateRect->GetGameObject().AddComponent<ScrollRect>()->viewport =
      static_cast<RectTransform*>(parts.templateRect->Find("Viewport"));
  // Three items of 50 would fill 150 exactly and prove nothing. With five the content is 250 high
  // while the list stays at 150.
  parts.dropdown->AddOptions(std::vector<std::string>{"Expert", "Master"});
  scene.Click(parts.position);
  ASSERT_TRUE(parts.dropdown->IsExpanded());
  auto& list = static_cast<RectTransform&>(parts.dropdown->List()->GetTransform());
  auto& content = static_cast<RectTransform&>(*list.Find("Viewport/Content"));
  EXPECT_FLOAT_EQ(list.GetRect().height, 150);
  EXPECT_FLOAT_EQ(content.GetRect().height, 5 * DropdownParts::kItemHeight);
}

TEST_F(DropdownTest, WithoutAnItemInTheTemplateTheListDoesNotOpen) {
  LogRecorder log;
  // The whole template is taken away, not only its item. The click then leaves the dropdown closed
  // and logs exactly one warning that names the object.
  parts.dropdown->SetTemplate(nullptr);
  scene.Click(parts.position);
  EXPECT_FALSE(parts.dropdown->IsExpanded());
  EXPECT_EQ(log.Count(LogType::Warning, "\"Dropdown\" has no template"), 1);
}

TEST_F(DropdownTest, ACopyChoosesOnItsOwn) {
  parts.dropdown->SetValue(1);
  changes.clear();
  scene.Click(parts.position);
  ASSERT_TRUE(parts.dropdown->IsExpanded());
  GameObject* copy = SceneObjectCopy::Copy(parts.dropdown->GetGameObject());
  EXPECT_EQ(copy->GetTransform().Find("Dropdown List"), nullptr) << "an open list is not copied";
  EXPECT_FALSE(copy->GetComponent<Dropdown>()->IsExpanded());
  scene.Click(parts.ItemPoint(1));  // closes the original's list without a change
  // The copy goes under the canvas and to y -200, away from the original at y 200, so that clicks
  // on one do not land on the other.
  copy->GetTransform().SetParent(&scene.CanvasRect(), false);
  static_cast<RectTransform&>(copy->GetTransform()).SetAnchoredPosition({0, -200});
  auto* d = copy->GetComponent<Dropdown>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Options().size(), 3u);
  EXPECT_EQ(d->Value(), 1);
  // References inside the copied object have to point at the copy's own children; if they still
  // named the original's, opening the copy would use the wrong template and caption.
  EXPECT_EQ(d->Template(), copy->GetTransform().Find("Template")) << "the copy's own template";
  EXPECT_EQ(d->captionText.Get(), copy->GetTransform().Find("Label")->GetGameObject().GetComponent<Text>());
  EXPECT_EQ(d->captionText->GetText(), "Normal");

  std::vector<int> copyChanges;
  d->onValueChanged.AddListener([&](int v) { copyChanges.push_back(v); });
  // ItemPoint works from position, so a changed position is enough to aim at the copy's list. The
  // pointers in this struct still lead to the original.
  DropdownParts copyParts = parts;
  copyParts.position = {0, -200};
  scene.Click(copyParts.position);
  ASSERT_TRUE(d->IsExpanded());
  scene.Click(copyParts.ItemPoint(0));
  EXPECT_EQ(copyChanges, std::vector<int>{0});
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(parts.dropdown->Value(), 1);
}

TEST(DropdownPlaceTest, AListThatWouldLeaveTheCanvasOpensAbove) {
  UiScene scene;
  scene.AddEventSystem();
  // The box's bottom 30 above the canvas's: a list of 150 below it would not fit.
  DropdownParts parts = tavrel::test::MakeDropdown(scene, {0, -480}, {"Easy", "Normal", "Hard"});
  scene.Click(parts.position);
  ASSERT_TRUE(parts.dropdown->IsExpanded());
  auto& list = static_cast<RectTransform&>(parts.dropdown->List()->GetTransform());
  // Corner 0 is at the bottom and corner 1 above it, counted from the canvas's bottom edge. The
  // box is centred 60 above that edge and 60 high, so its top is at 90 and the list runs from 92
  // to 242.
  const auto corners = list.GetWorldCorners();
  const auto box = static_cast<RectTransform&>(parts.dropdown->GetTransform()).GetWorldCorners();
  EXPECT_FLOAT_EQ(corners[0].y, box[1].y + 2) << "the list's bottom just above the box's top";
  EXPECT_FLOAT_EQ(corners[1].y - corners[0].y, 150);

  // Its first item is at the top of the list, and a click on it chooses it.
  parts.dropdown->SetValueWithoutNotify(2);
  // The centre of the first item, 25 below the list's top: 90 + 2 + 150 - 25 = 217 from the bottom
  // edge. Subtracting 540, half the canvas height, turns that into the centre-based -323 that
  // Click takes.
  scene.Click({0, box[1].y + 2 + 150 - 25 - 540});
  // The value was set to 2 beforehand, so 0 shows that the click chose the first item.
  EXPECT_EQ(parts.dropdown->Value(), 0);
  EXPECT_FALSE(parts.dropdown->IsExpanded());
}
