/*
 * Keeps an editable string with a caret and selection, and mirrors it into a Text component and a
 * placeholder. Selecting, clicking or submitting the field only raises a request flag; LateUpdate
 * turns it into an edit, and from then on key events of the selected object change the text. Typed
 * edits work on a copy of the characters and end in Commit, while text set from code goes through
 * SetTextInternal. Both keep the decoded characters and the UTF-8 string in step, clamp the
 * positions, raise the change event and refresh the label. The caret and selection are drawn by a
 * separate graphic that calls back into the field.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/SceneObjectCopy.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Utf8.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
// Anything but a space, tab or newline belongs to a word, so punctuation does not stop a word
// move: "a-b c" has two words.
bool IsWordChar(char32_t c) { return c != U' ' && c != U'\t' && c != U'\n'; }

// Gives null both for a missing component and for one whose transform is not a RectTransform, so
// callers need one test.
RectTransform* RectOf(Component* c) { return c ? dynamic_cast<RectTransform*>(&c->GetTransform()) : nullptr; }

}  // namespace

// ---- caret graphic ---------------------------------------------------------------------

void InputFieldCaret::OnPopulateMesh(VertexHelper& mesh) {
  // The caret object is not owned through this handle, so a field that is gone simply leaves the
  // mesh empty.
  if (InputField* field = owner.Get()) field->PopulateCaret(mesh);
}

// ---- set-up -------------------------------------------------------------------------------

InputField::~InputField() = default;

void InputField::SetTextComponent(Text* text) {
  textComponent_ = text;
  // An inactive field does neither step here; OnEnable creates the caret and fills the label
  // later.
  if (IsActive()) {
    EnsureCaret();
    UpdateLabel();
  }
}

void InputField::SetPlaceholder(Graphic* placeholder) {
  placeholder_ = placeholder;
  UpdateLabel();
}

void InputField::SetCharacterLimit(int limit) {
  // Zero means no limit, and negative values are folded into it. The present text is then filtered
  // again, so a lower limit cuts it at once and raises the change event.
  characterLimit_ = std::max(0, limit);
  SetTextInternal(text_, true);
}

void InputField::SetContentType(ContentType type) {
  contentType_ = type;
  // The restricted types are forced to a single line. A later SetLineType call can still change
  // that, since it does not look at the content type.
  if (type != ContentType::Standard && type != ContentType::Password) lineType_ = LineType::SingleLine;
  SetTextInternal(text_, true);
  // Needed although SetTextInternal refreshes the label too: that call returns early when the text
  // survives unchanged, and a switch to or from Password must still swap characters and asterisks.
  UpdateLabel();
}

void InputField::SetLineType(LineType type) {
  lineType_ = type;
  SetTextInternal(text_, true);
}

// Creates the caret object once, and only when there is a text with a RectTransform to lay it
// beside. Later calls return early while that caret exists, so it is not moved to another text.
void InputField::EnsureCaret() {
  Text* text = textComponent_.Get();
  RectTransform* textRect = RectOf(text);
  if (!textRect || caret_) return;
  GameObject* go = GameObject::CreateWith<RectTransform>(GetGameObject().Name() + " Input Caret");
  auto& rt = static_cast<RectTransform&>(go->GetTransform());
  // The caret becomes a sibling of the text with the same pose, so positions from the text layout
  // can be used as mesh coordinates without conversion.
  rt.SetParent(textRect->Parent(), false);
  rt.SetSiblingIndex(textRect->SiblingIndex());  // under the text
  SceneObjectCopy::CopyPose(*textRect, rt);
  auto* caret = go->AddComponent<InputFieldCaret>();
  caret->owner = this;
  caret->SetRaycastTarget(false);
  caret_ = caret;
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  EnsureCaret();
  UpdateLabel();
}

void InputField::OnDisable() {
  // A pending request must be dropped as well, or the field would start an edit by itself after
  // being enabled again.
  shouldActivate_ = false;
  DeactivateInputField();
  MarkCaretDirty();
  Selectable::OnDisable();
}

void InputField::OnDestroy() {
  // The caret hangs under the parent of the text, which need not be this object, so it has to be
  // destroyed explicitly.
  if (InputFieldCaret* c = caret_.Get()) GameObject::Destroy(&c->GetGameObject());
}

// ---- text -----------------------------------------------------------------------------------

char32_t InputField::Validate(const std::u32string& text, int pos, char32_t ch) const {
  if (ch == U'\n') return lineType_ == LineType::MultiLineNewline ? ch : 0;
  if (ch < 0x20 || ch == 0x7F) return 0;
  // True when the insertion point lies before an existing minus. Nothing may go there in a number,
  // or "-5" could become "3-5".
  const bool leadingMinus = !text.empty() && text[0] == U'-' && pos == 0;
  switch (contentType_) {
    case ContentType::Standard:
    case ContentType::Password:
      return ch;
    case ContentType::IntegerNumber:
      if (leadingMinus) return 0;
      if (IsDigit(ch)) return ch;
      return ch == U'-' && pos == 0 ? ch : 0;
    case ContentType::DecimalNumber:
      if (leadingMinus) return 0;
      if (IsDigit(ch)) return ch;
      if (ch == U'-' && pos == 0) return ch;
      return ch == U'.' && text.find(U'.') == std::u32string::npos ? ch : 0;
    case ContentType::Pin:
      return IsDigit(ch) ? ch : 0;
    case ContentType::Alphanumeric:
      return IsDigit(ch) || IsAsciiLetter(ch) ? ch : 0;
    case ContentType::Name: {
      // The start of the text counts as following a space, so a name cannot begin with a space or
      // an apostrophe, and its first small ASCII letter is raised.
      const char32_t before = pos > 0 ? text[static_cast<size_t>(pos - 1)] : U' ';
      if (ch == U' ') return before == U' ' ? 0 : ch;
      if (ch == U'\'') return before == U'\'' || before == U' ' ? 0 : ch;
      if (IsAsciiLetter(ch) || ch >= 0x80) {
        // Capitals start the words, small letters go on them.
        if (before == U' ' && ch >= U'a' && ch <= U'z') return ch - U'a' + U'A';
        if (before != U' ' && before != U'\'' && ch >= U'A' && ch <= U'Z') return ch - U'A' + U'a';
        return ch;
      }
      return 0;
    }
    case ContentType::EmailAddress: {
      if (IsDigit(ch) || IsAsciiLetter(ch)) return ch;
      if (ch == U'@') return text.find(U'@') == std::u32string::npos ? ch : 0;
      static const std::u32string allowed = U"!#$%&'*+-/=?^_`{|}~";
      if (allowed.find(ch) != std::u32string::npos) return ch;
      if (ch == U'.') {
        // The fallback before the text is a dot, which makes a leading dot fail the same test as a
        // double one. At the end the fallback is a newline, so a trailing dot is accepted and "a."
        // can be typed on the way to "a.b".
        const char32_t before = pos > 0 ? text[static_cast<size_t>(pos - 1)] : U'.';
        const char32_t after = static_cast<size_t>(pos) < text.size() ? text[static_cast<size_t>(pos)] : U'\n';
        return before != U'.' && after != U'.' ? ch : 0;
      }
      return 0;
    }
  }
  return 0;
}

// Rebuilds the text from a string given by code, dropping what the line type, content type and
// limit do not allow. The setters pass text_ itself, so the parameter is a copy that stays intact
// while text_ is replaced. Standard and Password skip Validate here, which lets a multi-line field
// receive tabs from code although typed ones are refused.
void InputField::SetTextInternal(std::string text, bool sendCallback) {
  std::u32string in = utf8::Decode(text);
  std::u32string out;
  for (char32_t c : in) {
    if (c == 0) continue;
    if (!MultiLine() && (c == U'\n' || c == U'\t' || c == U'\r')) continue;
    // The limit counts code points already accepted, not bytes and not dropped characters.
    if (characterLimit_ > 0 && static_cast<int>(out.size()) >= characterLimit_) break;
    if (contentType_ == ContentType::Standard || contentType_ == ContentType::Password) {
      if (c == U'\r') continue;
      out.push_back(c);
    } else if (char32_t v = Validate(out, static_cast<int>(out.size()), c)) {
      out.push_back(v);
    }
  }
  const std::string encoded = utf8::Encode(out);
  // Unchanged text ends here with no event, which lets the setters refilter freely. The positions
  // stay as they were too.
  if (encoded == text_) return;
  chars_ = std::move(out);
  text_ = encoded;
  ClampPositions();
  // Listeners run after the text and positions agree but before the label is refreshed.
  if (sendCallback) onValueChanged.Invoke(text_);
  UpdateLabel();
}

// Takes over the result of a typed edit. Unlike SetTextInternal it does not compare with the old
// text, so replacing a selected "a" by typing "a" still raises the change event. Callers set the
// caret for the new characters beforehand.
void InputField::Commit(std::u32string chars) {
  chars_ = std::move(chars);
  text_ = utf8::Encode(chars_);
  ClampPositions();
  onValueChanged.Invoke(text_);
  UpdateLabel();
}

// Both positions are gaps between characters, from 0 before the first to Length() after the last.
// They index chars_ directly elsewhere, so this must follow each replacement of the characters.
void InputField::ClampPositions() {
  anchor_ = std::clamp(anchor_, 0, Length());
  focus_ = std::clamp(focus_, 0, Length());
}

std::u32string InputField::DisplayChars() const {
  // One asterisk per character keeps the layout indices equal to those of chars_, so the caret and
  // hit tests work the same for passwords.
  if (contentType_ == ContentType::Password) return std::u32string(chars_.size(), asteriskChar);
  return chars_;
}

void InputField::UpdateLabel() {
  // The placeholder depends on the text alone: an empty field keeps showing it while focused.
  if (Graphic* p = placeholder_.Get()) p->SetEnabled(chars_.empty());
  if (Text* t = textComponent_.Get()) t->SetText(utf8::Encode(DisplayChars()));
  MarkCaretDirty();
}

// ---- caret and selection --------------------------------------------------------------------

void InputField::SetCaretPosition(int pos) {
  anchor_ = focus_ = std::clamp(pos, 0, Length());
  MarkCaretDirty();
}

void InputField::SetSelectionAnchorPosition(int pos) {
  anchor_ = std::clamp(pos, 0, Length());
  MarkCaretDirty();
}

void InputField::SetSelectionFocusPosition(int pos) {
  focus_ = std::clamp(pos, 0, Length());
  MarkCaretDirty();
}

std::string InputField::SelectedText() const {
  if (!HasSelection()) return {};
  // The anchor is where the selection began and the focus is the moving end, so either may be the
  // smaller one.
  const int a = std::min(anchor_, focus_), b = std::max(anchor_, focus_);
  return utf8::Encode(std::u32string_view(chars_).substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

void InputField::SelectAll() {
  anchor_ = 0;
  focus_ = Length();
  MarkCaretDirty();
}

// Restarts the blink as well as the drawing, so the caret is solid right after a move or an edit
// instead of vanishing in mid-typing. Time is read only when an engine exists.
void InputField::MarkCaretDirty() {
  blinkStart_ = Engine::CurrentOrNull() ? Time::UnscaledTime() : 0.0;
  caretShown_ = true;
  if (InputFieldCaret* c = caret_.Get()) c->SetVerticesDirty();
}

bool InputField::CaretVisible() const {
  // The rate is in blinks per second, and zero or less gives a steady caret. At a rate of 2 the
  // period is 0.5 s: shown for the first 0.25 s, hidden for the rest.
  if (caretBlinkRate <= 0) return true;
  const double period = 1.0 / caretBlinkRate;
  return std::fmod(Time::UnscaledTime() - blinkStart_, period) < period / 2;
}

// Lays out the displayed text again with the label's own settings and size. The text component
// must be set, which callers check first. The result lives in one shared member that the next call
// refills, so references into it must not be used across such a call.
const TextGenerator& InputField::CaretLayout() {
  Text* text = textComponent_.Get();
  RectTransform* rt = RectOf(text);
  const Rect r = rt ? rt->GetRect() : Rect{};
  caretLayout_.Populate(utf8::Encode(DisplayChars()), text->GetGenerationSettings({r.width, r.height}));
  return caretLayout_;
}

void InputField::PopulateCaret(VertexHelper& mesh) {
  Text* text = textComponent_.Get();
  // This makes the mesh empty outside an edit, which is how ending an edit removes the caret.
  if (!allowInput_ || !text || !IsActive()) return;
  // A hidden caret draws nothing: no layout needed (each blink rebuilds the caret).
  if (!HasSelection() && !caretShown_) return;
  const TextGenerator& layout = CaretLayout();
  const auto& chars = layout.Characters();
  const auto& lines = layout.Lines();
  if (chars.empty() || lines.empty()) return;
  // The index is clamped to the last layout entry, so a focus after the final character still has
  // a position.
  auto at = [&](int i) { return chars[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(chars.size()) - 1))]; };
  if (!HasSelection()) {
    const UICharInfo c = at(focus_);
    const UILineInfo& line = lines[static_cast<size_t>(std::clamp(c.line, 0, static_cast<int>(lines.size()) - 1))];
    // The quad runs from the bottom of the row up to its top, because topY is the upper edge and y
    // grows upwards.
    mesh.AddQuad({c.cursorPos.x, line.topY - line.height}, {c.cursorPos.x + caretWidth, line.topY},
                 Color32::From(caretColor), {0, 0}, {1, 1});
    return;
  }
  const int a = std::min(anchor_, focus_), b = std::max(anchor_, focus_);
  int i = a;
  // Draws one quad per row touched by the selection, end excluded. If characters 0 to 2 lie on one
  // row and 3 and 4 on the next, selecting all five draws a quad for 0..2, then one for 3..4.
  while (i < b) {
    const UICharInfo first = at(i);
    int j = i;
    // The run of selected characters on the same row.
    while (j + 1 < b && at(j + 1).line == first.line) ++j;
    const UICharInfo last = at(j);
    const UILineInfo& line = lines[static_cast<size_t>(std::clamp(first.line, 0, static_cast<int>(lines.size()) - 1))];
    mesh.AddQuad({first.cursorPos.x, line.topY - line.height}, {last.cursorPos.x + last.charWidth, line.topY},
                 Color32::From(selectionColor), {0, 0}, {1, 1});
    i = j + 1;
  }
}

// Turns a point in the text's local space into the nearest caret position. Points above the text
// fall to the first row and points below it to the last, so a drag may leave the rectangle.
int InputField::IndexAt(Vector2 p) {
  if (!textComponent_) return 0;
  const TextGenerator& layout = CaretLayout();
  const auto& chars = layout.Characters();
  const auto& lines = layout.Lines();
  if (lines.empty() || chars.empty()) return 0;
  // The first row whose bottom is below the point (rows run from the top).
  size_t line = lines.size() - 1;
  for (size_t l = 0; l < lines.size(); ++l) {
    if (p.y >= lines[l].topY - lines[l].height) {
      line = l;
      break;
    }
  }
  const int begin = lines[line].startCharIdx;
  // On the last row the end is the final layout entry, which stands for the position after the
  // text; on others it is where the next row starts.
  int end = line + 1 < lines.size() ? lines[line + 1].startCharIdx : static_cast<int>(chars.size()) - 1;
  // A row ended by a newline stops before it. Otherwise a click at the far right would put the
  // caret at the start of the next row.
  if (line + 1 < lines.size() && end > begin && chars_[static_cast<size_t>(end - 1)] == U'\n') --end;
  for (int i = begin; i < end; ++i) {
    const UICharInfo& c = chars[static_cast<size_t>(i)];
    // The middle of a character decides the side: with a character from x = 10 and 8 wide, 13
    // gives the place before it and 15 the place after.
    if (p.x < c.cursorPos.x + c.charWidth * 0.5f) return i;
  }
  return end;
}

// ---- editing --------------------------------------------------------------------------------

void InputField::DeleteSelection(std::u32string& chars) {
  if (!HasSelection()) return;
  const int a = std::min(anchor_, focus_), b = std::max(anchor_, focus_);
  chars.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
  anchor_ = focus_ = a;
}

void InputField::Insert(char32_t c) {
  std::u32string chars = chars_;
  const bool hadSelection = HasSelection();
  DeleteSelection(chars);
  // Validated after the selection is gone, so typing "-" over a fully selected "-5" is accepted,
  // and a full field can still have its selection replaced.
  const char32_t v = Validate(chars, focus_, c);
  if (!v || (characterLimit_ > 0 && static_cast<int>(chars.size()) >= characterLimit_)) {
    // The refused character still removes the selection, and that deletion needs its own commit
    // because the positions have already collapsed.
    if (hadSelection) Commit(std::move(chars));
    return;
  }
  chars.insert(chars.begin() + focus_, v);
  anchor_ = focus_ = focus_ + 1;
  Commit(std::move(chars));
}

void InputField::InsertText(const std::u32string& text) {
  // Each accepted character is a commit of its own, so pasting "abc" into an empty field raises
  // the change event for "a", "ab" and "abc".
  for (char32_t c : text) Insert(c);
}

void InputField::Backspace() {
  if (readOnly_) return;
  std::u32string chars = chars_;
  if (HasSelection()) {
    DeleteSelection(chars);
  } else if (focus_ > 0) {
    chars.erase(static_cast<size_t>(focus_ - 1), 1);
    anchor_ = focus_ = focus_ - 1;
  } else {
    // With nothing to delete, no event is raised.
    return;
  }
  Commit(std::move(chars));
}

void InputField::ForwardDelete() {
  if (readOnly_) return;
  std::u32string chars = chars_;
  if (HasSelection()) {
    DeleteSelection(chars);
  } else if (focus_ < Length()) {
    // The caret stays put, since the following character moves into its place.
    chars.erase(static_cast<size_t>(focus_), 1);
  } else {
    return;
  }
  Commit(std::move(chars));
}

void InputField::MoveTo(int pos, bool shift) {
  // Callers may pass positions out of range, such as -1 from MoveLeft at the start.
  focus_ = std::clamp(pos, 0, Length());
  if (!shift) anchor_ = focus_;
  MarkCaretDirty();
}

void InputField::MoveLeft(bool shift, bool word) {
  if (HasSelection() && !shift) {
    // Without shift, a selection collapses to its left edge instead of moving one step on.
    MoveTo(std::min(anchor_, focus_), false);
    return;
  }
  int pos = focus_ - 1;
  if (word) {
    // Going back skips blanks first, then the word: in "one two " position 8 leads to 4, the start
    // of "two".
    pos = focus_;
    while (pos > 0 && !IsWordChar(chars_[static_cast<size_t>(pos - 1)])) --pos;
    while (pos > 0 && IsWordChar(chars_[static_cast<size_t>(pos - 1)])) --pos;
  }
  MoveTo(pos, shift);
}

void InputField::MoveRight(bool shift, bool word) {
  if (HasSelection() && !shift) {
    MoveTo(std::max(anchor_, focus_), false);
    return;
  }
  int pos = focus_ + 1;
  if (word) {
    // Going forward skips the word first, then the blanks, so it also lands on a word start: in
    // "one two" position 0 leads to 4.
    pos = focus_;
    while (pos < Length() && IsWordChar(chars_[static_cast<size_t>(pos)])) ++pos;
    while (pos < Length() && !IsWordChar(chars_[static_cast<size_t>(pos)])) ++pos;
  }
  MoveTo(pos, shift);
}

void InputField::MoveVertical(bool shift, int rows) {
  if (!MultiLine() || !textComponent_) {
    // With a single row, up goes to the start and down to the end.
    MoveTo(rows < 0 ? 0 : Length(), shift);
    return;
  }
  const TextGenerator& layout = CaretLayout();
  const auto& chars = layout.Characters();
  const auto& lines = layout.Lines();
  if (chars.empty()) return;
  // Copied because IndexAt below refills the shared layout. The target point is likewise computed
  // before that call begins.
  const UICharInfo here = chars[static_cast<size_t>(std::clamp(focus_, 0, static_cast<int>(chars.size()) - 1))];
  const int target = here.line + rows;
  if (target < 0) return MoveTo(0, shift);
  if (target >= static_cast<int>(lines.size())) return MoveTo(Length(), shift);
  const UILineInfo& line = lines[static_cast<size_t>(target)];
  // Aims at the middle of the target row, which keeps clear of the row edges, at the caret's
  // present x.
  MoveTo(IndexAt({here.cursorPos.x, line.topY - line.height * 0.5f}), shift);
}

InputField::EditState InputField::KeyPressed(const KeyEvent& e) {
  // Typed text and key presses arrive as separate events; one that carries text is inserted and
  // its key is not looked at.
  if (!e.text.empty()) {
    if (!readOnly_) InsertText(utf8::Decode(e.text));
    return EditState::Continue;
  }
  const bool ctrl = e.control, shift = e.shift;
  switch (e.key) {
    case KeyCode::Backspace: Backspace(); break;
    case KeyCode::Delete: ForwardDelete(); break;
    case KeyCode::Home: MoveTo(0, shift); break;
    case KeyCode::End: MoveTo(Length(), shift); break;
    case KeyCode::LeftArrow: MoveLeft(shift, ctrl); break;
    case KeyCode::RightArrow: MoveRight(shift, ctrl); break;
    case KeyCode::UpArrow: MoveVertical(shift, -1); break;
    case KeyCode::DownArrow: MoveVertical(shift, 1); break;
    case KeyCode::A:
      if (ctrl) SelectAll();
      break;
    case KeyCode::C:
      if (ctrl && contentType_ != ContentType::Password) UISystem::Get().Input().SetClipboard(SelectedText());
      break;
    case KeyCode::V:
      if (ctrl && !readOnly_) InsertText(utf8::Decode(UISystem::Get().Input().Clipboard()));
      break;
    case KeyCode::X:
      if (ctrl && !readOnly_ && HasSelection()) {
        // The copy must come before the deletion, which collapses the selection. A password is cut
        // without reaching the clipboard.
        if (contentType_ != ContentType::Password) UISystem::Get().Input().SetClipboard(SelectedText());
        std::u32string chars = chars_;
        DeleteSelection(chars);
        Commit(std::move(chars));
      }
      break;
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
      if (lineType_ != LineType::MultiLineNewline) return EditState::Finish;
      if (!readOnly_) Insert(U'\n');
      break;
    case KeyCode::Escape:
      // The flag tells OnUpdateSelected not to submit and DeactivateInputField to put the old text
      // back.
      wasCanceled_ = true;
      return EditState::Finish;
    default: break;
  }
  return EditState::Continue;
}

// ---- focus ----------------------------------------------------------------------------------

void InputField::ActivateInputField() {
  if (!textComponent_ || !IsActive()) return;
  if (allowInput_) return;
  // Only a request: LateUpdate does the activation, so several requests in one frame start a
  // single edit.
  shouldActivate_ = true;
}

void InputField::ActivateNow() {
  if (allowInput_ || !IsActive() || !IsInteractable()) return;
  allowInput_ = true;
  // Kept so that Escape can restore the text as it was when the edit began.
  originalText_ = chars_;
  wasCanceled_ = false;
  if (onFocusSelectAll) {
    SelectAll();
  } else {
    ClampPositions();
  }
  UpdateLabel();
}

// Ends an edit, whatever caused it: submit, cancel, deselection or disabling. Without a running
// edit it does nothing.
void InputField::DeactivateInputField() {
  if (!allowInput_) return;
  // Cleared before any event is raised, so a listener that ends the edit again returns at once.
  allowInput_ = false;
  dragging_ = false;
  if (textComponent_ && IsInteractable()) {
    // Restored before the end event, so its listeners receive the old text. The restore itself
    // raises the change event if the text differed.
    if (wasCanceled_) SetTextInternal(utf8::Encode(originalText_), true);
    onEndEdit.Invoke(text_);
    anchor_ = focus_ = 0;
  }
  UpdateLabel();
}

void InputField::OnSelect(BaseEventData& eventData) {
  Selectable::OnSelect(eventData);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& eventData) {
  shouldActivate_ = false;
  DeactivateInputField();
  Selectable::OnDeselect(eventData);
}

bool InputField::MayDrag(const PointerEventData& e) const {
  return IsActive() && IsInteractable() && e.button == InputButton::Left && textComponent_ && allowInput_;
}

void InputField::OnPointerDown(PointerEventData& e) {
  if (!IsActive() || !IsInteractable() || e.button != InputButton::Left || !textComponent_) return;
  const bool hadFocus = allowInput_;
  if (e.eventSystem) e.eventSystem->SetSelectedGameObject(&GetGameObject(), &e);
  Selectable::OnPointerDown(e);
  // The first press focuses (and selects everything); later ones place the caret.
  if (hadFocus) {
    Vector2 local;
    // The camera comes from the raycaster that was hit by the press; without one the point is
    // converted with a null camera.
    const Camera* camera = e.pointerPressRaycast.module ? e.pointerPressRaycast.module->EventCamera() : nullptr;
    if (RectTransform* rt = RectOf(textComponent_.Get());
        rt && RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, e.position, camera, local)) {
      anchor_ = focus_ = IndexAt(local);
      MarkCaretDirty();
    }
  }
  e.Use();
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  // Also starts a new edit on a field that stayed selected after Enter had ended the last one.
  ActivateInputField();
}

void InputField::OnBeginDrag(PointerEventData& e) { dragging_ = MayDrag(e); }

void InputField::OnDrag(PointerEventData& e) {
  if (!dragging_ || !MayDrag(e)) return;
  Vector2 local;
  const Camera* camera = e.pointerPressRaycast.module ? e.pointerPressRaycast.module->EventCamera() : nullptr;
  if (RectTransform* rt = RectOf(textComponent_.Get());
      rt && RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, e.position, camera, local)) {
    // Only the focus follows the pointer. The anchor stays where the press put it, and the stretch
    // between them is the selection.
    focus_ = IndexAt(local);
    MarkCaretDirty();
  }
  e.Use();
}

void InputField::OnEndDrag(PointerEventData&) { dragging_ = false; }

void InputField::OnUpdateSelected(BaseEventData& eventData) {
  if (!allowInput_) return;
  // Held as a local copy while listeners run during the loop.
  const std::vector<KeyEvent> events = UISystem::Get().Input().KeyEvents();
  for (const KeyEvent& e : events) {
    if (KeyPressed(e) == EditState::Finish) {
      // Submit comes before the end event, and both see the final text. Keys after the finishing
      // one in this frame are not handled here.
      if (!wasCanceled_) onSubmit.Invoke(text_);
      DeactivateInputField();
      break;
    }
  }
  eventData.Use();
}

void InputField::OnSubmit(BaseEventData&) {
  if (!IsActive() || !IsInteractable()) return;
  if (!allowInput_) shouldActivate_ = true;
}

void InputField::LateUpdate() {
  if (shouldActivate_) {
    shouldActivate_ = false;
    ActivateNow();
    return;
  }
  // A selection does not blink, and a field that is not being edited draws nothing.
  if (!allowInput_ || HasSelection()) return;
  const bool visible = CaretVisible();
  // The mesh is rebuilt only when the visibility flips, about twice per blink, not each frame.
  if (visible != caretShown_) {
    caretShown_ = visible;
    if (InputFieldCaret* c = caret_.Get()) c->SetVerticesDirty();
  }
}

}  // namespace engine
