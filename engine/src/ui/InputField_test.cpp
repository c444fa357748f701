// Input fields driven by scripted pointer and key input: focus, typing at the caret,
// selection, clipboard, content types and limits, submit, cancel, the blinking caret.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

using namespace engine;
using tavrel::test::UiScene;

namespace {

RectTransform& R(GameObject* go) { return static_cast<RectTransform&>(go->GetTransform()); }

// Sets up one field with its label and placeholder, and records its three events in order so tests
// can compare whole sequences.
class InputFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.AddEventSystem();
    GameObject* go = scene.Rect("Field", nullptr, {0, 0}, {600, 60});
    go->AddComponent<Image>();
    field = go->AddComponent<InputField>();
    label = Stretched("Text", go);
    placeholder = Stretched("Placeholder", go);
    placeholder->SetText("请输入");
    field->SetTextComponent(label);
    field->SetPlaceholder(placeholder);
    field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
    field->onSubmit.AddListener([this](const std::string& s) { submits.push_back(s); });
    field->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
    scene.Step();
  }
  Text* Stretched(const std::string& name, GameObject* parent) {
    GameObject* go = scene.Rect(name, parent, {0, 0}, {0, 0});
    // Anchors at opposite corners with a zero size make the text fill its parent, so it follows
    // the field's 600 by 60.
    R(go).SetAnchorMin({0, 0});
    R(go).SetAnchorMax({1, 1});
    auto* t = go->AddComponent<Text>();
    t->SetFontSize(20);
    // Presses must reach the field's own image rather than the text in front of it.
    t->SetRaycastTarget(false);
    return t;
  }
  void Click(Vector2 canvasPoint) { scene.Click(canvasPoint); }
  void Type(const std::string& text) {
    scene.Input().TypeText(text);
    scene.Step();
  }
  // Needs two frames, because the input source does not apply a release in the frame of its press.
  // After one step the release would still be queued ahead of whatever comes next.
  void Key(KeyCode k, bool shift = false, bool ctrl = false) {
    scene.Input().PressKey(k, shift, ctrl);
    scene.Input().ReleaseKey(k);
    scene.Step(2);
  }
  // One quad has four vertices, so 0 means nothing drawn and 4 means a caret or a single row of
  // selection.
  int CaretVerts() { return static_cast<int>(CaretGraphic()->GetCanvasRenderer().Vertices().size()); }
  // Searched from the canvas because the field creates the caret itself and gives it no public
  // accessor used here.
  InputFieldCaret* CaretGraphic() { return scene.canvasObject->GetComponentInChildren<InputFieldCaret>(); }

  UiScene scene;
  InputField* field = nullptr;
  Text* label = nullptr;
  Text* placeholder = nullptr;
  std::vector<std::string> changes, submits, ends;
};

}  // namespace

TEST_F(InputFieldTest, ClickFocusesAndTypingEditsAtTheCaret) {
  EXPECT_FALSE(field->IsFocused());
  EXPECT_TRUE(placeholder->Enabled());
  Click({0, 0});
  EXPECT_TRUE(field->IsFocused());
  Type("abc");
  EXPECT_EQ(field->GetText(), "abc");
  EXPECT_EQ(label->GetText(), "abc");
  EXPECT_FALSE(placeholder->Enabled());
  // One event per typed character, though all three arrive as one piece of text.
  EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab", "abc"}));

  // The rows build on each other, since text, caret and selection carry over. The first starts
  // with the caret at 3 in "abc": left moves it to 2, and "X" goes in there, leaving it at 3 in
  // "abXc".
  struct Step {
    KeyCode key;
    bool shift, ctrl;
    std::string type;  // typed after the key, if any
    std::string expected;
  } steps[] = {
      {KeyCode::LeftArrow, false, false, "X", "abXc"},
      {KeyCode::Home, false, false, "Y", "YabXc"},
      {KeyCode::End, false, false, "", "YabXc"},
      {KeyCode::Backspace, false, false, "", "YabX"},
      {KeyCode::LeftArrow, true, false, "", "YabX"},   // selects "X"
      {KeyCode::LeftArrow, true, false, "中", "Ya中"},  // selects "bX", typing replaces it
      {KeyCode::Home, false, false, "", "Ya中"},
      {KeyCode::Delete, false, false, "", "a中"},
      {KeyCode::A, false, true, "", "a中"},            // select all
      {KeyCode::Backspace, false, false, "", ""},
  };
  for (const Step& s : steps) {
    Key(s.key, s.shift, s.ctrl);
    if (!s.type.empty()) Type(s.type);
    EXPECT_EQ(field->GetText(), s.expected) << "after key " << static_cast<int>(s.key);
  }
  EXPECT_TRUE(placeholder->Enabled());
}

TEST_F(InputFieldTest, WordMovesAndClipboard) {
  Click({0, 0});
  Type("one two");
  Key(KeyCode::LeftArrow, true, true);  // select the word before the caret
  EXPECT_EQ(field->SelectedText(), "two");
  // Copying leaves the selection alone, so the cut that follows takes the same "two".
  Key(KeyCode::C, false, true);
  EXPECT_EQ(scene.Input().Clipboard(), "two");
  Key(KeyCode::X, false, true);
  EXPECT_EQ(field->GetText(), "one ");
  Key(KeyCode::Home);
  Key(KeyCode::V, false, true);
  EXPECT_EQ(field->GetText(), "twoone ");
  // The paste starts at 0 and moves the caret past its three characters.
  EXPECT_EQ(field->CaretPosition(), 3);
}

TEST_F(InputFieldTest, EnterSubmitsAndEscapeRestores) {
  field->SetText("start");
  // Setting the text from code has raised a change event for "start", which the list at the end
  // should not hold.
  changes.clear();
  Click({0, 0});
  EXPECT_EQ(field->SelectedText(), "start") << "focusing selects everything";
  Type("new");
  Key(KeyCode::Return);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(submits, std::vector<std::string>{"new"});
  EXPECT_EQ(ends, std::vector<std::string>{"new"});

  // Focusing again selects "new", so the first letter of "typo" replaces it and the next recorded
  // change is "t".
  Click({0, 0});
  Type("typo");
  Key(KeyCode::Escape);
  EXPECT_EQ(field->GetText(), "new");
  EXPECT_EQ(submits.size(), 1u) << "a cancelled edit is not submitted";
  EXPECT_EQ(ends, (std::vector<std::string>{"new", "new"}));
  // The last "new" is the restore after Escape, which counts as a change of its own.
  EXPECT_EQ(changes, (std::vector<std::string>{"n", "ne", "new", "t", "ty", "typ", "typo", "new"}));
}

TEST_F(InputFieldTest, ClickingElsewhereEndsTheEdit) {
  Click({0, 0});
  Type("x");
  // A point 400 up lies outside the 60 high field, so the field loses the selection. That ends the
  // edit with an end event but without a submit.
  Click({0, 400});
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"x"});
  EXPECT_TRUE(submits.empty());
}

TEST_F(InputFieldTest, ContentTypesLineTypesAndTheLimit) {
  struct Case {
    InputField::ContentType type;
    int limit;
    std::string typed;
    std::string expected;
  } cases[] = {
      {InputField::ContentType::Standard, 0, "a\tb", "ab"},
      {InputField::ContentType::IntegerNumber, 0, "-12a3-", "-123"},
      {InputField::ContentType::IntegerNumber, 3, "-12a3-", "-12"},
      {InputField::ContentType::DecimalNumber, 0, "1.2.3", "1.23"},
      {InputField::ContentType::Pin, 0, "-4x2", "42"},
      {InputField::ContentType::Alphanumeric, 0, "a-b_1", "ab1"},
      {InputField::ContentType::EmailAddress, 0, "a@b@c..d", "a@bc.d"},
      {InputField::ContentType::Standard, 4, "五个汉字符", "五个汉字"},
  };
  for (const Case& c : cases) {
    // Emptied before the type changes, so the text of the last row is not filtered by the new
    // rules.
    field->SetTextWithoutNotify("");
    field->SetContentType(c.type);
    field->SetCharacterLimit(c.limit);
    Click({0, 0});
    Type(c.typed);
    EXPECT_EQ(field->GetText(), c.expected) << c.typed;
    // Ends this edit so that the click of the next row begins a fresh one.
    Key(KeyCode::Return);
  }
  // Set from code, a single-line field drops newlines and keeps the limit.
  field->SetContentType(InputField::ContentType::Standard);
  field->SetCharacterLimit(5);
  // The newline is dropped before the limit is counted, so five letters remain rather than four.
  field->SetText("ab\ncdefg");
  EXPECT_EQ(field->GetText(), "abcde");
  // Zero lifts the limit for the multi-line part.
  field->SetCharacterLimit(0);
  field->SetLineType(InputField::LineType::MultiLineNewline);
  field->SetTextWithoutNotify("");
  Click({0, 0});
  Type("a");
  Key(KeyCode::Return);
  Type("b");
  EXPECT_EQ(field->GetText(), "a\nb");
  EXPECT_TRUE(field->IsFocused()) << "Enter makes a new row in a multi-line field";
}

TEST_F(InputFieldTest, PasswordShowsAsterisksAndIsNotCopied) {
  field->SetContentType(InputField::ContentType::Password);
  scene.Input().SetClipboard("kept");
  Click({0, 0});
  Type("秘密pw");
  // Four characters give four asterisks, although the text takes eight bytes in UTF-8.
  EXPECT_EQ(label->GetText(), "****");
  Key(KeyCode::A, false, true);
  Key(KeyCode::C, false, true);
  // The clipboard was filled beforehand, so an unwanted copy would show up as a changed value.
  EXPECT_EQ(scene.Input().Clipboard(), "kept");
  EXPECT_EQ(field->GetText(), "秘密pw");
}

TEST_F(InputFieldTest, CaretBlinksAndSelectionIsDrawn) {
  field->caretBlinkRate = 1.0f;  // shown 0.5 s, hidden 0.5 s
  EXPECT_EQ(CaretVerts(), 0) << "no caret before the edit";
  Click({0, 0});
  EXPECT_EQ(CaretVerts(), 4) << "an empty field shows the caret as soon as it is focused";
  Type("ab");
  EXPECT_EQ(CaretVerts(), 4);
  // At 0.6 s the blink is in the second half of its 1 s period, so the caret is hidden; five more
  // frames bring it to about 1.1 s, the first half of the next period.
  scene.harness.StepFrames(6, 0.1);  // 0.6 s after the last edit
  EXPECT_EQ(CaretVerts(), 0);
  scene.harness.StepFrames(5, 0.1);
  EXPECT_EQ(CaretVerts(), 4);

  Key(KeyCode::A, false, true);
  EXPECT_EQ(CaretVerts(), 4) << "one row of selection";
  const auto& v = CaretGraphic()->GetCanvasRenderer().Vertices();
  // Both a caret and one row of selection give four vertices, so the width has to tell them apart.
  // Vertices 0 and 2 are opposite corners of the quad.
  EXPECT_GT(v[2].position.x - v[0].position.x, 1.0f) << "wider than the caret";
  Key(KeyCode::Return);
  EXPECT_EQ(CaretVerts(), 0) << "nothing drawn once the edit ended";
}

TEST_F(InputFieldTest, PressesPlaceTheCaretAndDragsSelect) {
  field->SetText("abcdef");
  // This click does not place the caret, because the field was not being edited when it was
  // pressed. The second click is the first one that does.
  Click({0, 0});  // focuses, all selected
  Click({290, 0});  // far right: after the last character
  EXPECT_EQ(field->CaretPosition(), 6);
  EXPECT_EQ(field->SelectionAnchorPosition(), 6);
  Click({-295, 0});  // far left
  EXPECT_EQ(field->CaretPosition(), 0);

  // The pointer is still at the far left from the last click, so the press sets the anchor to 0.
  // The move then takes the focus to 6.
  scene.Input().PressMouse(0);
  scene.Step();
  scene.Input().MoveMouse(scene.Screen({290, 0}));
  scene.Step();
  scene.Input().ReleaseMouse(0);
  scene.Step();
  EXPECT_EQ(field->SelectedText(), "abcdef");
}

TEST_F(InputFieldTest, TextFromCodeNotifiesUnlessAskedNot) {
  field->SetText("a");
  // Setting the same text again returns early, so a single "a" is recorded; "b" changes the label
  // without an event.
  field->SetText("a");
  field->SetTextWithoutNotify("b");
  EXPECT_EQ(changes, std::vector<std::string>{"a"});
  EXPECT_EQ(label->GetText(), "b");
  EXPECT_FALSE(field->IsFocused()) << "setting the text does not start an edit";
}
