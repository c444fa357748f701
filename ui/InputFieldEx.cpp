/*
 * Shows an input field's text through a separate text object and blinks a cursor image at its end.
 * Start runs _SetUp, which fills the handles to both; until then, or when set-up stops early, the
 * callbacks find them null and leave the display alone. Afterwards text reaches the display from
 * the value listener and again from LateUpdate. Selecting, typing, deselecting and disabling all
 * switch the blink through _ToggleAnim, while Update counts its phases.
 */
#include "ui/InputFieldEx.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/SceneObjectCopy.h"

namespace Tavrel {

using engine::RectTransform;
using engine::Vector2;

namespace {
RectTransform* RectOf(engine::GameObject& go) { return dynamic_cast<RectTransform*>(&go.GetTransform()); }
}  // namespace

void InputFieldEx::Awake() {
  engine::InputField::Awake();
  _txtStr.clear();
}

void InputFieldEx::Start() {
  engine::InputField::Start();
  _SetUp();
}

void InputFieldEx::_SetUp() {
  RectTransform* self = RectOf(GetGameObject());
  engine::Text* fieldText = TextComponent();
  // Checked before anything is changed, so a field that fails here keeps its pivot and its own
  // visible text.
  if (!self || !fieldText || !RectOf(fieldText->GetGameObject())) {
    engine::Debug::LogError("InputFieldEx on \"" + ObjectName() +
                            "\" needs a rectangle transform and a text component with one; its display is not set up");
    return;
  }
  _selfRect = self;
  // Half the width is the step from a middle pivot to the left edge, so such a field stays where
  // it was: at x 100 and 300 wide it goes to -50.
  if (self->Pivot() != Vector2{0, 0.5f}) {
    const Vector2 pos = self->AnchoredPosition();
    const float width = self->SizeDelta().x;
    self->SetPivot({0, 0.5f});
    self->SetAnchoredPosition3D({pos.x - width * 0.5f, pos.y, 0});
  }

  engine::Transform* existing = self->Find(kTextName);
  engine::GameObject* text2 = existing ? &existing->GetGameObject() : _CopyTextObject(*fieldText);
  RectTransform* text2Rect = RectOf(*text2);
  m_txt = text2->GetComponent<engine::Text>();
  if (!text2Rect || !m_txt) {
    engine::Debug::LogError("InputFieldEx on \"" + ObjectName() + "\": \"" + kTextName +
                            "\" has no rectangle transform or no UI text; its display is not set up");
    m_txt = nullptr;
    return;
  }
  text2->SetActive(true);
  const Vector2 textPos = RectOf(fieldText->GetGameObject())->AnchoredPosition();
  const float height = text2Rect->SizeDelta().y;

  // Cleared only after the copy was taken above; a copy made later would be transparent too.
  fieldText->SetColor(engine::Color::Clear());

  m_txt->SetRaycastTarget(false);
  m_txt->SetMaskable(false);
  text2Rect->SetAnchorMin({0, 0.5f});
  text2Rect->SetAnchorMax({0, 0.5f});
  text2Rect->SetPivot({0, 0.5f});
  text2Rect->SetLocalScale({1, 1, 1});
  text2Rect->SetAnchoredPosition(textPos);

  engine::ContentSizeFitter* fitter = text2->GetComponent<engine::ContentSizeFitter>();
  _contentSizeFitter = fitter;
  if (!fitter) fitter = text2->AddComponent<engine::ContentSizeFitter>();
  fitter->SetHorizontalFit(engine::ContentSizeFitter::FitMode::PreferredSize);

  if (text2Rect->ChildCount() > 0) {
    _img = text2Rect->GetChild(0)->GetGameObject().GetComponent<engine::Image>();
    if (!_img)
      engine::Debug::LogWarning("InputFieldEx on \"" + ObjectName() + "\": the first child of \"" + kTextName +
                                "\" has no image; no cursor is shown");
  } else {
    engine::GameObject* cursor = engine::GameObject::CreateWith<RectTransform>(kCursorName);
    cursor->GetTransform().SetParent(text2Rect, false);
    _img = cursor->AddComponent<engine::Image>();
  }
  if (engine::Image* img = _img.Get()) {
    img->SetRaycastTarget(false);
    img->SetMaskable(false);
    if (RectTransform* r = RectOf(img->GetGameObject())) {
      r->SetAnchorMin({1, 0.5f});
      r->SetAnchorMax({1, 0.5f});
      r->SetSizeDelta({2.5f, height - 5});
      r->SetLocalScale({1, 1, 1});
      r->SetAnchoredPosition3D({6, 0, 0});
    }
  }

  _ToggleAnim(false);
  _ShowCursor(false);  // hidden until the first edit, also when it was never shown

  onValueChanged.RemoveAllListeners();
  onValueChanged.AddListener([this](const std::string& val) { _ValueChange(val); });
}

engine::GameObject* InputFieldEx::_CopyTextObject(const engine::Text& source) {
  // The whole text object, with its effects and children, placed under the field where it was:
  // beside the original with its local pose first, so its world pose is the original's.
  engine::GameObject* copy = engine::SceneObjectCopy::Copy(source.GetGameObject());
  copy->SetName(kTextName);
  copy->GetTransform().SetParent(source.GetTransform().Parent(), false);
  copy->GetTransform().SetParent(&GetTransform(), true);
  return copy;
}

void InputFieldEx::OnSelect(engine::BaseEventData& eventData) {
  engine::InputField::OnSelect(eventData);
  _ToggleAnim(true);
}

void InputFieldEx::OnDeselect(engine::BaseEventData& eventData) {
  engine::InputField::OnDeselect(eventData);
  _ToggleAnim(false);
}

// Update doesn't run while the component is disabled, so without this the cursor would stay frozen
// in its last phase.
void InputFieldEx::OnDisable() {
  engine::InputField::OnDisable();
  _ToggleAnim(false);
}

void InputFieldEx::_ShowCursor(bool show) {
  if (engine::Image* img = _img.Get()) img->GetGameObject().SetActive(show);
}

// Does nothing without a cursor or when the state is already right, so typing during a blink
// doesn't restart it. Opening begins with phase 1, shown, and a fresh count.
void InputFieldEx::_ToggleAnim(bool isOpen) {
  if (!_img || _isDoing == isOpen) return;
  if (isOpen) {
    _count = 1;
    _curTimes = 0;
  }
  _isDoing = isOpen;
  _ShowCursor(isOpen);
}

void InputFieldEx::_ValueChange(const std::string& val) {
  if (engine::Text* t = m_txt.Get()) t->SetText(val);
  if (engine::ContentSizeFitter* f = _contentSizeFitter.Get()) f->SetLayoutHorizontal();
  // _txtStr holds the last text seen while input was allowed, so a new text restarts a stopped
  // blink and repeated calls with the same text don't.
  if (AllowInput() && GetText() != _txtStr) {
    _txtStr = GetText();
    _ToggleAnim(true);
  }
}

void InputFieldEx::Update() {
  if (!_isDoing) return;
  // The frame that flips adds no time: at 0.25 s a frame, two frames count to 0.5 and the third
  // flips. _count goes 1, 2, 1, where 1 is the shown phase.
  if (_curTimes >= _sumTimes) {
    _curTimes = 0;
    _count = _count < 2 ? _count + 1 : 1;
    _ShowCursor(_count == 1);
  } else {
    _curTimes += engine::Time::DeltaTime();
  }
}

void InputFieldEx::LateUpdate() {
  engine::InputField::LateUpdate();
  // Repeats the update each frame, after the base class's own, so text set without firing the
  // event shows too.
  if (_img) _ValueChange(GetText());
}

}  // namespace Tavrel
