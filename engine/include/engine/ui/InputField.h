// A text input field. Selecting it (a press, a click, a submit, or from code) starts editing
// from the next late-frame step: the whole text is selected at first; a later press places the
// caret, a drag selects. While editing, typed text is inserted at the caret (replacing the
// selection) if the content type accepts it and the character limit allows; Backspace and
// Delete, Left/Right (Control: by word; Shift: extend the selection), Up/Down (by row),
// Home/End, Control+A/C/V/X (select all, copy, paste, cut with the input source's clipboard)
// edit it. Enter ends a single-line edit (onSubmit, then onEndEdit), or inserts a newline in a
// multi-line field that takes them; Escape ends it and restores the text from before the edit;
// deselection ends it. Every change of the text fires onValueChanged.
// The field shows its text in its text component (asterisks for passwords), shows the
// placeholder while the text is empty, and draws a blinking caret or the selection in a child
// graphic placed under the text. The whole text is shown: a single row longer than the field
// is not scrolled to the caret.
// Thread rules: main thread only.
#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/ui/InputSource.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Text;
class InputField;

// The caret and selection graphic an input field adds below itself.
class InputFieldCaret : public MaskableGraphic {
 public:
  Handle<InputField> owner;

 protected:
  void OnPopulateMesh(VertexHelper& mesh) override;
};

class InputField : public Selectable,
                   public IUpdateSelectedHandler, public IBeginDragHandler, public IDragHandler, public IEndDragHandler,
                   public IPointerClickHandler, public ISubmitHandler {
 public:
  enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };
  enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

  static constexpr int kExecutionOrder = 0;

  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onSubmit;   // Enter ended the edit
  UIEvent<const std::string&> onEndEdit;  // the edit ended, however

  float caretBlinkRate = 0.85f;  // blinks a second; 0 keeps the caret on
  float caretWidth = 1.0f;
  Color caretColor{50.0f / 255, 50.0f / 255, 50.0f / 255, 1};
  Color selectionColor{168.0f / 255, 206.0f / 255, 1, 192.0f / 255};
  bool onFocusSelectAll = true;
  char32_t asteriskChar = U'*';

  ~InputField() override;

  Text* TextComponent() const { return textComponent_.Get(); }
  void SetTextComponent(Text* text);
  Graphic* Placeholder() const { return placeholder_.Get(); }
  void SetPlaceholder(Graphic* placeholder);

  const std::string& GetText() const { return text_; }
  // Sets the text (filtered by the line type, content type and limit) and fires onValueChanged.
  void SetText(std::string text) { SetTextInternal(std::move(text), true); }
  void SetTextWithoutNotify(std::string text) { SetTextInternal(std::move(text), false); }
  int CharacterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit);
  ContentType GetContentType() const { return contentType_; }
  void SetContentType(ContentType type);
  LineType GetLineType() const { return lineType_; }
  void SetLineType(LineType type);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on) { readOnly_ = on; }
  bool MultiLine() const { return lineType_ != LineType::SingleLine; }

  // Being edited.
  bool IsFocused() const { return allowInput_; }
  bool AllowInput() const { return allowInput_; }
  // Positions in code points; the caret is the moving end of the selection.
  int CaretPosition() const { return focus_; }
  void SetCaretPosition(int pos);
  int SelectionAnchorPosition() const { return anchor_; }
  void SetSelectionAnchorPosition(int pos);
  int SelectionFocusPosition() const { return focus_; }
  void SetSelectionFocusPosition(int pos);
  std::string SelectedText() const;

  void ActivateInputField();
  void DeactivateInputField();
  void SelectAll();
  // Shows the current text in the text component now.
  void ForceLabelUpdate() { UpdateLabel(); }

  // What the caret graphic draws: the caret or the selection, in the text's local space.
  void PopulateCaret(VertexHelper& mesh);

  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerClick(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnUpdateSelected(BaseEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 protected:
  enum class EditState { Continue, Finish };
  virtual EditState KeyPressed(const KeyEvent& key);
  // The character to insert for `ch` at `pos` of `text`, or 0 to refuse it.
  virtual char32_t Validate(const std::u32string& text, int pos, char32_t ch) const;

 private:
  void SetTextInternal(std::string text, bool sendCallback);
  void ActivateNow();
  void UpdateLabel();
  void MarkCaretDirty();
  void EnsureCaret();
  bool HasSelection() const { return anchor_ != focus_; }
  int Length() const { return static_cast<int>(chars_.size()); }
  void ClampPositions();
  void Commit(std::u32string chars);  // new text from an edit: store, fire, show
  void Insert(char32_t c);
  void InsertText(const std::u32string& text);
  void DeleteSelection(std::u32string& chars);
  void Backspace();
  void ForwardDelete();
  void MoveLeft(bool shift, bool word);
  void MoveRight(bool shift, bool word);
  void MoveVertical(bool shift, int rows);
  void MoveTo(int pos, bool shift);
  std::u32string DisplayChars() const;
  int IndexAt(Vector2 localPoint);
  bool MayDrag(const PointerEventData& e) const;
  const TextGenerator& CaretLayout();
  bool CaretVisible() const;

  Handle<Text> textComponent_;
  Handle<Graphic> placeholder_;
  Handle<InputFieldCaret> caret_;
  std::string text_;
  std::u32string chars_;
  std::u32string originalText_;
  int characterLimit_ = 0;
  ContentType contentType_ = ContentType::Standard;
  LineType lineType_ = LineType::SingleLine;
  bool readOnly_ = false;
  bool allowInput_ = false;
  bool shouldActivate_ = false;
  bool wasCanceled_ = false;
  bool dragging_ = false;
  int anchor_ = 0;
  int focus_ = 0;
  double blinkStart_ = 0;
  bool caretShown_ = false;
  TextGenerator caretLayout_;
};

}  // namespace engine
