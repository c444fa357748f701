// The app's single-line text input: the toolkit's input field with its own display. At its
// start the field's text component is made fully transparent and a copy of it, the child
// "Text2", shows the text instead, anchored at the field's left edge and as wide as its
// content; a thin image, "Cursor", sits just right of the copy's end and blinks (0.5 s shown,
// 0.5 s hidden) while the field is being edited. Editing, selection and events stay the
// toolkit's; the field's own caret is left as it is.
//
// Set-up uses a "Text2" child that is already there (and the image on its first child as the
// cursor); otherwise it makes them. Run-time listeners of the value-changed event added before
// the start are dropped; listeners set up with the scene stay.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class InputFieldEx : public engine::InputField {
 public:
  InputFieldEx() { EnsureUiCopiers(); }

  static constexpr const char* kTextName = "Text2";
  static constexpr const char* kCursorName = "Cursor";

  void OnSelect(engine::BaseEventData& eventData) override;
  void OnDeselect(engine::BaseEventData& eventData) override;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

  // The display copy and the cursor; null before the start.
  engine::Text* DisplayText() const { return m_txt.Get(); }
  engine::Image* Cursor() const { return _img.Get(); }
  bool IsBlinking() const { return _isDoing; }

  void _ToggleAnim(bool isOpen);
  void _ValueChange(const std::string& val);

 private:
  void _SetUp();
  // A copy of the text component's object (rectangle, text, and its fitter if it has one),
  // placed under this field keeping its world pose.
  engine::GameObject* _CopyTextObject(const engine::Text& source);
  void _ShowCursor(bool show);

  engine::Handle<engine::RectTransform> _selfRect;
  engine::Handle<engine::Image> _img;
  engine::Handle<engine::Text> m_txt;
  engine::Handle<engine::ContentSizeFitter> _contentSizeFitter;
  float _sumTimes = 0.5f;
  bool _isDoing = false;
  int32_t _count = 0;
  float _curTimes = 0;
  std::string _txtStr;
};

}  // namespace Tavrel
