// The input field's own display: the set-up (pivot, the "Text2" copy, the cursor, the value
// listener), an existing copy and cursor reused, the text following at the end of each frame,
// and the cursor's blinking under selection, typing, deselection and disabling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/src/ui/UiTestScene.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Shadow.h"
#include "ui/InputFieldEx.h"

using namespace engine;
using Tavrel::InputFieldEx;
using tavrel::test::LogRecorder;
using tavrel::test::UiScene;

namespace {

// Two of these make the 0.5 s of a blink phase exactly, as 0.25 has no rounding error in binary;
// the frame-by-frame blink test depends on that.
constexpr double kFrame = 0.25;
RectTransform& R(GameObject* go) { return static_cast<RectTransform&>(go->GetTransform()); }

class InputFieldExTest : public ::testing::Test {
 protected:
  // A field 300 x 50 at (100, 20), pivot in the middle, its text 280 x 40 at (10, 0).
  InputFieldEx* MakeField(bool start = true) {
    fieldObject = scene.Rect("Field", nullptr, {100, 20}, {300, 50});
    fieldObject->AddComponent<Image>();
    auto* field = fieldObject->AddComponent<InputFieldEx>();
    label = scene.Rect("Text", fieldObject, {10, 0}, {280, 40})->AddComponent<Text>();
    label->SetFontSize(20);
    label->SetColor({0.1f, 0.2f, 0.3f, 1});
    field->SetTextComponent(label);
    // The first frame runs Start and with it the set-up. Tests pass false when they must add
    // listeners, effects or a "Text2" child before that.
    if (start) Frames(1);
    return field;
  }
  void Frames(int n) { scene.harness.StepFrames(n, kFrame); }
  // Reads the cursor object's own active flag, which is what the blink switches. The cursor must
  // exist, so call this only after a successful set-up.
  bool CursorShown(const InputFieldEx& f) const { return f.Cursor()->GetGameObject().ActiveSelf(); }

  UiScene scene;
  GameObject* fieldObject = nullptr;
  Text* label = nullptr;
};

}  // namespace

TEST_F(InputFieldExTest, SetUpMovesThePivotAndBuildsTheCopyAndTheCursor) {
  std::vector<std::string> persistent, runtime;
  InputFieldEx* field = MakeField(false);
  // One listener of each kind, both added before the start, since the set-up's RemoveAllListeners
  // treats them differently.
  field->onValueChanged.AddPersistentListener([&](const std::string& s) { persistent.push_back(s); });
  field->onValueChanged.AddListener([&](const std::string& s) { runtime.push_back(s); });
  Frames(1);

  RectTransform& self = R(fieldObject);
  EXPECT_EQ(self.Pivot(), (Vector2{0, 0.5f}));
  // 100 - 300 / 2 = -50: the x of the left edge before the pivot moved, so the field hasn't
  // shifted on screen.
  EXPECT_EQ(self.AnchoredPosition3D(), (Vector3{-50, 20, 0}));

  Text* copy = field->DisplayText();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ObjectName(), "Text2");
  EXPECT_EQ(copy->GetTransform().Parent(), &fieldObject->GetTransform());
  EXPECT_EQ(copy->GetColor(), (Color{0.1f, 0.2f, 0.3f, 1})) << "the copy keeps the text's look";
  EXPECT_EQ(copy->FontSize(), 20);
  EXPECT_EQ(label->GetColor(), Color::Clear()) << "the field's own text is hidden";
  EXPECT_FALSE(copy->RaycastTarget());
  EXPECT_FALSE(copy->Maskable());
  auto& copyRect = static_cast<RectTransform&>(copy->GetTransform());
  EXPECT_EQ(copyRect.AnchorMin(), (Vector2{0, 0.5f}));
  EXPECT_EQ(copyRect.AnchorMax(), (Vector2{0, 0.5f}));
  EXPECT_EQ(copyRect.Pivot(), (Vector2{0, 0.5f}));
  EXPECT_EQ(copyRect.AnchoredPosition(), (Vector2{10, 0}));
  const auto* fitter = copy->GetComponent<ContentSizeFitter>();
  ASSERT_NE(fitter, nullptr);
  EXPECT_EQ(fitter->HorizontalFit(), ContentSizeFitter::FitMode::PreferredSize);

  Image* cursor = field->Cursor();
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->ObjectName(), "Cursor");
  EXPECT_EQ(cursor->GetTransform().Parent(), &copy->GetTransform());
  auto& cursorRect = static_cast<RectTransform&>(cursor->GetTransform());
  EXPECT_EQ(cursorRect.AnchorMin(), (Vector2{1, 0.5f}));
  // The height is the copy's 40 less 5.
  EXPECT_EQ(cursorRect.SizeDelta(), (Vector2{2.5f, 35}));
  EXPECT_EQ(cursorRect.AnchoredPosition3D(), (Vector3{6, 0, 0}));
  EXPECT_FALSE(cursor->RaycastTarget());
  EXPECT_FALSE(CursorShown(*field)) << "the cursor starts hidden";

  // No frame is stepped after this, so the copy can only have got the text through the listener
  // the set-up added, not through LateUpdate.
  field->SetText("abc");
  EXPECT_EQ(persistent, (std::vector<std::string>{"abc"}));
  EXPECT_TRUE(runtime.empty()) << "run-time listeners from before the start are dropped";
  EXPECT_EQ(copy->GetText(), "abc");
}

TEST_F(InputFieldExTest, TheCopyIsTheWholeTextObjectWithItsEffects) {
  InputFieldEx* field = MakeField(false);
  // Added before the first frame, so it is on the text object when the set-up copies it.
  auto* outline = label->GetGameObject().AddComponent<Outline>();
  outline->SetEffectColor({1, 0, 0, 1});
  outline->SetEffectDistance({2, -2});
  // Text inside a tilted box: the copy keeps the text's pose in the world.
  GameObject* box = scene.Rect("Box", fieldObject, {0, 0}, {280, 40});
  box->GetTransform().SetLocalEulerAngles({0, 0, 30});
  // Without keeping the world pose, the label takes on the box's 30 degree tilt. The copy hangs
  // directly under the untilted field, so it matches only if the tilt was carried into its own
  // rotation.
  label->GetTransform().SetParent(&box->GetTransform(), false);
  Frames(1);
  EXPECT_EQ(field->DisplayText()->GetTransform().Rotation().EulerAngles().z, label->GetTransform().Rotation().EulerAngles().z);
  const auto* copied = field->DisplayText()->GetComponent<Outline>();
  ASSERT_NE(copied, nullptr) << "the display shows the text as the field would have";
  EXPECT_EQ(copied->EffectColor(), (Color{1, 0, 0, 1}));
  EXPECT_EQ(copied->EffectDistance(), (Vector2{2, -2}));
  int copies = 0;
  for (int i = 0; i < fieldObject->GetTransform().ChildCount(); ++i)
    copies += fieldObject->GetTransform().GetChild(i)->GetGameObject().Name() == "Text2";
  EXPECT_EQ(copies, 1);
}

// The image is found by being the first child, not by its name: "Mark" serves as the cursor. Its
// size of 1 x 1 is still replaced, with the height again 40 - 5 = 35.
TEST_F(InputFieldExTest, AnExistingCopyAndItsFirstChildAreUsed) {
  InputFieldEx* field = MakeField(false);
  GameObject* text2 = scene.Rect("Text2", fieldObject, {0, 0}, {100, 40});
  auto* own = text2->AddComponent<Text>();
  GameObject* mark = scene.Rect("Mark", text2, {0, 0}, {1, 1});
  auto* markImage = mark->AddComponent<Image>();
  // Counted after "Text2" is in place and before the start, so a copy made by the set-up would
  // show as one child more.
  const int children = fieldObject->GetTransform().ChildCount();
  Frames(1);
  EXPECT_EQ(fieldObject->GetTransform().ChildCount(), children) << "no second copy";
  EXPECT_EQ(field->DisplayText(), own);
  EXPECT_EQ(field->Cursor(), markImage);
  EXPECT_EQ(text2->GetTransform().ChildCount(), 1);
  EXPECT_EQ(R(mark).SizeDelta(), (Vector2{2.5f, 35}));
}

TEST_F(InputFieldExTest, TheCopyFollowsTheTextAtTheEndOfTheFrame) {
  InputFieldEx* field = MakeField();
  // This skips the value-changed event, so the text can reach the copy only through LateUpdate.
  field->SetTextWithoutNotify("你好");
  Frames(1);
  EXPECT_EQ(field->DisplayText()->GetText(), "你好");
  EXPECT_FALSE(field->IsBlinking()) << "a change from code while not editing starts nothing";
  EXPECT_FALSE(CursorShown(*field));
  // Kept to compare with the width after the text is doubled, which shows that the fitter follows
  // later changes and not just the first.
  const float width = static_cast<RectTransform&>(field->DisplayText()->GetTransform()).SizeDelta().x;
  EXPECT_GT(width, 0) << "the copy is as wide as its content";
  field->SetTextWithoutNotify("你好你好");
  Frames(1);
  EXPECT_GT(static_cast<RectTransform&>(field->DisplayText()->GetTransform()).SizeDelta().x, width);
}

TEST_F(InputFieldExTest, TheCursorBlinksWhileEditing) {
  scene.AddEventSystem();
  InputFieldEx* field = MakeField();
  // Selecting reaches OnSelect, which shows the cursor before any frame has run.
  EventSystem::Current()->SetSelectedGameObject(fieldObject);
  EXPECT_TRUE(CursorShown(*field)) << "shown at once";
  // Each phase lasts until 0.5 s have been counted, then one more frame.
  const bool shown[] = {true, true, false, false, false, true, true, true, false};
  // Frames 1 and 2 count to 0.25 and 0.5, and frame 3 hides the cursor and resets the count.
  // Frames 4 and 5 count again, frame 6 shows it, and frame 9 hides it.
  for (size_t f = 0; f < std::size(shown); ++f) {
    Frames(1);
    EXPECT_EQ(CursorShown(*field), shown[f]) << "frame " << f + 1;
  }
  ASSERT_TRUE(field->AllowInput());

  // Typing while blinking keeps the phase.
  scene.Input().TypeText("x");
  // The tenth frame, one into a hidden phase. Had the new text restarted the blink, the cursor
  // would be shown here.
  Frames(1);
  EXPECT_EQ(field->DisplayText()->GetText(), "x");
  EXPECT_FALSE(CursorShown(*field));

  EventSystem::Current()->SetSelectedGameObject(nullptr);
  // Enough frames to catch a blink that was still running: the second would show the cursor, and
  // it would still be shown at the fourth.
  Frames(4);
  EXPECT_FALSE(field->IsBlinking());
  EXPECT_FALSE(CursorShown(*field)) << "deselected while hidden, it stays hidden";

  EventSystem::Current()->SetSelectedGameObject(fieldObject);
  Frames(1);
  EXPECT_TRUE(CursorShown(*field));
  // No frame follows, so the checks below see what OnDisable does by itself.
  field->SetEnabled(false);
  EXPECT_FALSE(field->IsBlinking());
  EXPECT_FALSE(CursorShown(*field));
}

TEST_F(InputFieldExTest, WithoutATextComponentNothingIsSetUp) {
  LogRecorder log;
  GameObject* go = scene.Rect("Bare", nullptr, {0, 0}, {300, 50});
  auto* field = go->AddComponent<InputFieldEx>();
  // The second frame runs the updates once more with null handles and shows that the error is
  // logged only once.
  Frames(2);
  EXPECT_EQ(field->DisplayText(), nullptr);
  EXPECT_EQ(field->Cursor(), nullptr);
  EXPECT_EQ(log.Count(LogType::Error, "InputFieldEx on \"Bare\" needs a rectangle transform and a text component"), 1);
}
