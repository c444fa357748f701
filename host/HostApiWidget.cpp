// The widgets section of the host interface: graphics (colour, images, raw images, texts),
// textures and sprites, the UI controls with their events, canvas groups, the project's UI
// components (gradients, pointer relays, the slider's hooks, letter spacing, the perspective
// effect, the canvas-group cascade) and the video player. The tween facade is in
// HostApiWidgetTween.cpp. The C# side is script/HostApi/Widget*.cs.
//
// A control's events take the layer's delegates as run-time listeners: each is called on the
// main thread when its event fires; one that throws is logged with its managed trace and the
// next listener, and the next event, still run. Events are named per control by a number
// (see EventOf) so one set of members serves them all.
#include <string>

#include "engine/script/NativeMembers.h"
#include "engine/script/ScriptDelegate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/video/VideoPlayer.h"
#include "host/HostApi.h"
#include "host/HostApiWidget.h"
#include "ui/ButtonExtend.h"
#include "ui/ButtonExtend2.h"
#include "ui/CanvasGroupNew.h"
#include "ui/GradientUI2.h"
#include "ui/SliderExtend.h"
#include "ui/TextExtend.h"
#include "ui/UiPerspFx.h"

namespace Tavrel {

namespace {

using engine::Color;
using engine::MemberFailure;
using engine::Rect;
using engine::ScriptAction;
using engine::ScriptDelegate;
using engine::Vector2;

// Ends the member with a managed exception, which the layer sees as thrown by its own call. The
// functions below check their arguments this way before they change an object, so a refused call
// leaves the control as it was. Being [[noreturn]], it needs no return after it.
[[noreturn]] void OutOfRange(const std::string& what) { throw MemberFailure("System.ArgumentOutOfRangeException", what); }
// The counterpart of OutOfRange for arguments that are wrong in kind rather than in size: a null
// listener, an event the control does not have, a rectangle outside its texture, an empty
// location.
[[noreturn]] void BadArgument(const std::string& what) { throw MemberFailure("System.ArgumentException", what); }

std::string Named(const engine::Component& c, const char* kind) { return std::string(kind) + " '" + c.ObjectName() + "'"; }

// ---- graphics ----

void GraphicColor(engine::Graphic* g, Color* out) { *out = g->GetColor(); }
// Structures such as colours, rectangles and vectors come in by reference and go back through an
// out pointer, while plain numbers and flags are returned directly. The other getters and setters
// of this section follow the same pattern.
void GraphicSetColor(engine::Graphic* g, const Color& c) { g->SetColor(c); }
bool GraphicRaycastTarget(engine::Graphic* g) { return g->RaycastTarget(); }
void GraphicSetRaycastTarget(engine::Graphic* g, bool on) { g->SetRaycastTarget(on); }
void GraphicCrossFadeAlpha(engine::Graphic* g, float alpha, float duration, bool ignoreTimeScale) {
  g->CrossFadeAlpha(alpha, duration, ignoreTimeScale);
}
void GraphicCrossFadeColor(engine::Graphic* g, const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
  g->CrossFadeColor(target, duration, ignoreTimeScale, useAlpha);
}
void GraphicSetNativeSize(engine::Graphic* g) { g->SetNativeSize(); }

// The layer does not get the sprite itself but a reference object made for it, which the layer's
// wrapper later gives up through AssetRelease.
SpriteRef* ImageSprite(engine::Image* image) { return MakeSpriteRef(image->GetSprite()); }
// OrNull marks a parameter for which null is a meaningful value: here it takes the sprite off the
// image. The inner pointer is read only when there is an object.
void ImageSetSprite(engine::Image* image, engine::OrNull<SpriteRef> sprite) {
  image->SetSprite(sprite.object ? sprite.object->sprite : nullptr);
}
float ImageFillAmount(engine::Image* image) { return image->FillAmount(); }
void ImageSetFillAmount(engine::Image* image, float amount) { image->SetFillAmount(amount); }
int32_t ImageType(engine::Image* image) { return static_cast<int32_t>(image->GetType()); }
// The number is checked before the cast, because static_cast would turn any integer into an
// Image::Type and the image would then hold a type it has no case for. 2 is accepted, 3 and -1 are
// refused.
void ImageSetType(engine::Image* image, int32_t type) {
  if (type < 0 || type > 2) OutOfRange("an image type is 0 (Simple), 1 (Sliced) or 2 (Filled), not " + std::to_string(type));
  image->SetType(static_cast<engine::Image::Type>(type));
}
bool ImagePreserveAspect(engine::Image* image) { return image->PreserveAspect(); }
void ImageSetPreserveAspect(engine::Image* image, bool on) { image->SetPreserveAspect(on); }
int32_t ImageFillMethod(engine::Image* image) { return static_cast<int32_t>(image->GetFillMethod()); }
// The same check as for the type, with two values: 0 and 1 pass, 2 is refused. A method added to
// the enum needs this bound and its message changed too.
void ImageSetFillMethod(engine::Image* image, int32_t method) {
  if (method < 0 || method > 1) OutOfRange("an image fill method is 0 (Horizontal) or 1 (Vertical), not " + std::to_string(method));
  image->SetFillMethod(static_cast<engine::Image::FillMethod>(method));
}
int32_t ImageFillOrigin(engine::Image* image) { return image->FillOrigin(); }
void ImageSetFillOrigin(engine::Image* image, int32_t origin) { image->SetFillOrigin(origin); }

TextureRef* RawImageTexture(engine::RawImage* image) { return MakeTextureRef(image->GetTexture()); }
// As with ImageSetSprite, null is allowed and leaves the raw image without a texture.
void RawImageSetTexture(engine::RawImage* image, engine::OrNull<TextureRef> texture) {
  image->SetTexture(texture.object ? texture.object->texture : nullptr);
}
void RawImageUvRect(engine::RawImage* image, Rect* out) { *out = image->UvRect(); }
void RawImageSetUvRect(engine::RawImage* image, const Rect& r) { image->SetUvRect(r); }

std::string TextText(engine::Text* t) { return t->GetText(); }
void TextSetText(engine::Text* t, const std::string& text) { t->SetText(text); }
int32_t TextFontSize(engine::Text* t) { return t->FontSize(); }
void TextSetFontSize(engine::Text* t, int32_t size) { t->SetFontSize(size); }
int32_t TextAlignment(engine::Text* t) { return static_cast<int32_t>(t->Alignment()); }
// The nine anchors are numbered 0 to 8; a number outside is refused before the cast, so the text
// does not receive an anchor that does not exist.
void TextSetAlignment(engine::Text* t, int32_t anchor) {
  if (anchor < 0 || anchor > 8) OutOfRange("a text alignment is 0 (UpperLeft) to 8 (LowerRight), not " + std::to_string(anchor));
  t->SetAlignment(static_cast<engine::TextAnchor>(anchor));
}
float TextLineSpacing(engine::Text* t) { return t->LineSpacing(); }
void TextSetLineSpacing(engine::Text* t, float spacing) { t->SetLineSpacing(spacing); }
float TextPreferredWidth(engine::Text* t) { return t->PreferredWidth(); }
float TextPreferredHeight(engine::Text* t) { return t->PreferredHeight(); }

// ---- textures and sprites ----

// A texture the layer makes: a size the host can hold (a side of more pixels than any screen
// the app runs on is a mistake, and would take gigabytes).
constexpr int32_t kMaxTextureSide = 8192;

// Makes an empty texture of the given size and hands the layer a reference to it. The largest one,
// 8192 x 8192, has 67108864 pixels, which is 256 MiB at four bytes each.
TextureRef* TextureCreate(int32_t width, int32_t height) {
  // Both sides are tested before anything is allocated, which also keeps zero and negative sizes
  // away from the constructor. The message gives both numbers, so it does not matter which of them
  // was wrong.
  if (width < 1 || width > kMaxTextureSide || height < 1 || height > kMaxTextureSide)
    OutOfRange("a texture is 1 to " + std::to_string(kMaxTextureSide) + " pixels a side, not " + std::to_string(width) + " x " +
               std::to_string(height));
  return MakeTextureRef(std::make_shared<engine::Texture>(width, height));
}
int32_t TextureWidth(TextureRef* t) { return t->texture->Width(); }
int32_t TextureHeight(TextureRef* t) { return t->texture->Height(); }
std::string TextureName(TextureRef* t) { return t->texture->name; }
// The name belongs to the texture, not to the layer's reference, so any other reference to the
// same texture shows the new name as well.
void TextureSetName(TextureRef* t, const std::string& name) { t->texture->name = name; }

// Cuts a sprite out of a texture. The rectangle is in the texture's pixels and must lie fully
// inside with a size above zero; the pivot is taken as given. The arguments are checked first, and
// the sprite is filled in completely before the layer gets a reference to it.
SpriteRef* SpriteCreate(TextureRef* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit) {
  const engine::Texture& t = *texture->texture;
  // Written as the negation of what is allowed, so that a NaN is refused too: each comparison with
  // NaN is false, which makes the whole condition fail. In a 64 x 64 texture, x = 32 with width 32
  // ends at 64 and passes; width 33 ends at 65 and is refused.
  if (!(rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 && rect.XMax() <= static_cast<float>(t.Width()) &&
        rect.YMax() <= static_cast<float>(t.Height())))
    BadArgument("the sprite's rectangle (" + NumberText(rect.x) + ", " + NumberText(rect.y) + ", " + NumberText(rect.width) +
                " x " + NumberText(rect.height) + ") does not lie inside the " + std::to_string(t.Width()) + " x " +
                std::to_string(t.Height()) + " texture");
  // The same form for the same reason: 0, negative numbers and NaN are all refused, where a test
  // for <= 0 would let NaN through.
  if (!(pixelsPerUnit > 0)) OutOfRange("a sprite's pixels per unit must be above 0, not " + NumberText(pixelsPerUnit));
  // The sprite is created from the texture alone, and the next three lines put the caller's values
  // in place of what Create chose.
  auto sprite = engine::Sprite::Create(texture->texture);
  sprite->rect = rect;
  sprite->pivot = pivot;
  sprite->pixelsPerUnit = pixelsPerUnit;
  return MakeSpriteRef(std::move(sprite));
}
// Makes a reference to the sprite's texture. The layer can therefore reach the texture from the
// sprite even if it no longer has the wrapper the sprite was created with.
TextureRef* SpriteTexture(SpriteRef* s) { return MakeTextureRef(s->sprite->texture); }
void SpriteRect(SpriteRef* s, Rect* out) { *out = s->sprite->rect; }
void SpritePivot(SpriteRef* s, Vector2* out) { *out = s->sprite->pivot; }
float SpritePixelsPerUnit(SpriteRef* s) { return s->sprite->pixelsPerUnit; }
// The layer's wrapper of a texture or sprite is gone (the finalizer thread calls this).
void AssetRelease(int64_t id) { ReleaseAssetRef(id); }
// Converted to a signed 64-bit number, so the layer sees the same type whatever width size_t has
// on the platform.
int64_t AssetLiveCount() { return static_cast<int64_t>(AssetRefCount()); }

// ---- controls ----

bool SelectableInteractable(engine::Selectable* s) { return s->Interactable(); }
void SelectableSetInteractable(engine::Selectable* s, bool on) { s->SetInteractable(on); }
bool SelectableIsInteractable(engine::Selectable* s) { return s->IsInteractable(); }
void SelectableSelect(engine::Selectable* s) { s->Select(); }

bool ToggleIsOn(engine::Toggle* t) { return t->IsOn(); }
void ToggleSetIsOn(engine::Toggle* t, bool on) { t->SetIsOn(on); }
void ToggleSetIsOnWithoutNotify(engine::Toggle* t, bool on) { t->SetIsOnWithoutNotify(on); }
engine::ToggleGroup* ToggleGroupOf(engine::Toggle* t) { return t->Group(); }
// Null is a valid group here and is passed on as such, for a toggle that is to belong to no group.
void ToggleSetGroup(engine::Toggle* t, engine::OrNull<engine::ToggleGroup> group) { t->SetGroup(group.object); }
bool ToggleGroupAllowSwitchOff(engine::ToggleGroup* g) { return g->AllowSwitchOff(); }
void ToggleGroupSetAllowSwitchOff(engine::ToggleGroup* g, bool on) { g->SetAllowSwitchOff(on); }
bool ToggleGroupAnyTogglesOn(engine::ToggleGroup* g) { return g->AnyTogglesOn(); }
void ToggleGroupSetAllTogglesOff(engine::ToggleGroup* g, bool sendCallback) { g->SetAllTogglesOff(sendCallback); }

float SliderValue(engine::Slider* s) { return s->Value(); }
void SliderSetValue(engine::Slider* s, float v) { s->SetValue(v); }
void SliderSetValueWithoutNotify(engine::Slider* s, float v) { s->SetValueWithoutNotify(v); }
float SliderMinValue(engine::Slider* s) { return s->MinValue(); }
void SliderSetMinValue(engine::Slider* s, float v) { s->SetMinValue(v); }
float SliderMaxValue(engine::Slider* s) { return s->MaxValue(); }
void SliderSetMaxValue(engine::Slider* s, float v) { s->SetMaxValue(v); }
bool SliderWholeNumbers(engine::Slider* s) { return s->WholeNumbers(); }
void SliderSetWholeNumbers(engine::Slider* s, bool on) { s->SetWholeNumbers(on); }
float SliderNormalizedValue(engine::Slider* s) { return s->NormalizedValue(); }
void SliderSetNormalizedValue(engine::Slider* s, float t) { s->SetNormalizedValue(t); }

void ScrollNormalizedPosition(engine::ScrollRect* s, Vector2* out) { *out = s->NormalizedPosition(); }
void ScrollSetNormalizedPosition(engine::ScrollRect* s, const Vector2& p) { s->SetNormalizedPosition(p); }
float ScrollHorizontal(engine::ScrollRect* s) { return s->HorizontalNormalizedPosition(); }
void ScrollSetHorizontal(engine::ScrollRect* s, float v) { s->SetHorizontalNormalizedPosition(v); }
float ScrollVertical(engine::ScrollRect* s) { return s->VerticalNormalizedPosition(); }
void ScrollSetVertical(engine::ScrollRect* s, float v) { s->SetVerticalNormalizedPosition(v); }
engine::RectTransform* ScrollContent(engine::ScrollRect* s) { return s->content.Get(); }
// The content is a field that is assigned directly, and null clears it. The getter above reads the
// same field through Get(), so what is set here is what it returns next.
void ScrollSetContent(engine::ScrollRect* s, engine::OrNull<engine::RectTransform> content) { s->content = content.object; }
void ScrollStopMovement(engine::ScrollRect* s) { s->StopMovement(); }

std::string InputText(engine::InputField* f) { return f->GetText(); }
void InputSetText(engine::InputField* f, const std::string& text) { f->SetText(text); }
void InputSetTextWithoutNotify(engine::InputField* f, const std::string& text) { f->SetTextWithoutNotify(text); }
int32_t InputCharacterLimit(engine::InputField* f) { return f->CharacterLimit(); }
// 0 stands for no limit and is let through; a negative number has no meaning here and is refused
// before the field sees it.
void InputSetCharacterLimit(engine::InputField* f, int32_t limit) {
  if (limit < 0) OutOfRange("a character limit is 0 (none) or more, not " + std::to_string(limit));
  f->SetCharacterLimit(limit);
}
bool InputIsFocused(engine::InputField* f) { return f->IsFocused(); }
void InputActivate(engine::InputField* f) { f->ActivateInputField(); }
void InputDeactivate(engine::InputField* f) { f->DeactivateInputField(); }

// ---- control events ----

// The event `which` of a control, of the arguments A: null when the control has none such.
//   Button: 0 onClick; Toggle: 0 onValueChanged; Slider: 0 onValueChanged;
//   Dropdown: 0 onValueChanged; ScrollRect: 0 onValueChanged; InputField: 0 onValueChanged,
//   1 onEndEdit, 2 onSubmit.
template <class... A>
engine::UIEvent<A...>* EventOf(engine::Component* c, int32_t which);
// The template argument is the list of the event's argument types, so each kind of event has a
// specialization of its own. The pointer leads to a member inside the control and is good only as
// long as the control lives; the callers use it at once and do not keep it.
template <>
engine::UIEvent<>* EventOf<>(engine::Component* c, int32_t which) {
  // The cast is the type check: for a component that is not a button it gives null, and the
  // function then answers null instead of failing. This lets WithEvent ask one kind after another.
  auto* b = dynamic_cast<engine::Button*>(c);
  return b && which == 0 ? &b->onClick : nullptr;
}
// The toggle is the one control with a bool event. A button asked for it fails the cast, so the
// layer cannot put a listener of the wrong argument on an event.
template <>
engine::UIEvent<bool>* EventOf<bool>(engine::Component* c, int32_t which) {
  auto* t = dynamic_cast<engine::Toggle*>(c);
  return t && which == 0 ? &t->onValueChanged : nullptr;
}
// The dropdown's event carries an int. The layer's side names this argument int32_t in
// AddIntListener and InvokeInt.
template <>
engine::UIEvent<int>* EventOf<int>(engine::Component* c, int32_t which) {
  auto* d = dynamic_cast<engine::Dropdown*>(c);
  return d && which == 0 ? &d->onValueChanged : nullptr;
}
// The slider's event carries its value as a float. Any number other than 0 gives null, since the
// slider has one event here.
template <>
engine::UIEvent<float>* EventOf<float>(engine::Component* c, int32_t which) {
  auto* s = dynamic_cast<engine::Slider*>(c);
  return s && which == 0 ? &s->onValueChanged : nullptr;
}
// The scroll view reports both axes at once, hence the Vector2. Its event has the same name as the
// slider's, but the argument type keeps the two apart.
template <>
engine::UIEvent<Vector2>* EventOf<Vector2>(engine::Component* c, int32_t which) {
  auto* s = dynamic_cast<engine::ScrollRect*>(c);
  return s && which == 0 ? &s->onValueChanged : nullptr;
}
// The argument is spelled const std::string&, exactly as the event declares it.
// EventOf<std::string> would be a different specialization, and no such one is defined.
template <>
engine::UIEvent<const std::string&>* EventOf<const std::string&>(engine::Component* c, int32_t which) {
  auto* f = dynamic_cast<engine::InputField*>(c);
  if (!f) return nullptr;
  // The input field is the one control here with several events, so `which` chooses between them.
  // A new event needs its number here, in EventName and in the list above.
  switch (which) {
    case 0: return &f->onValueChanged;
    case 1: return &f->onEndEdit;
    case 2: return &f->onSubmit;
    default: return nullptr;
  }
}

// Gives the name used in a listener's log text. It does not check `which`: an input field asked
// for number 5 would get "onValueChanged". Listen therefore calls it after EventOrThrow has
// accepted the pair.
const char* EventName(engine::Component* c, int32_t which) {
  if (dynamic_cast<engine::Button*>(c)) return "onClick";
  if (dynamic_cast<engine::InputField*>(c)) return which == 1 ? "onEndEdit" : which == 2 ? "onSubmit" : "onValueChanged";
  return "onValueChanged";
}

// typeid(*c) gives the kind the component really is, not Component. A button asked for a bool
// event at 0 is reported as having no event 0 "of these arguments": the number may be right and
// the argument type wrong.
[[noreturn]] void NoSuchEvent(engine::Component* c, int32_t which) {
  BadArgument("a " + engine::SceneRefs::KindName(typeid(*c)) + " has no event " + std::to_string(which) + " of these arguments");
}

// For members that know the argument type they want: a control without such an event ends in an
// exception, so the callers can use the reference without a check.
template <class... A>
engine::UIEvent<A...>& EventOrThrow(engine::Component* c, int32_t which) {
  auto* e = EventOf<A...>(c, which);
  if (!e) NoSuchEvent(c, which);
  return *e;
}

// Calls `f` with the event `which` of the control, whatever its arguments.
template <class F>
void WithEvent(engine::Component* c, int32_t which, F&& f) {
  // Each kind of event is tried in turn. Every control class appears in one specialization of
  // EventOf, so the first hit is the right one. As the events have different types, `f` must
  // accept any of them, which is why the callers pass lambdas with an auto parameter.
  if (auto* e = EventOf<>(c, which)) return f(*e);
  if (auto* e = EventOf<bool>(c, which)) return f(*e);
  if (auto* e = EventOf<int>(c, which)) return f(*e);
  if (auto* e = EventOf<float>(c, which)) return f(*e);
  if (auto* e = EventOf<Vector2>(c, which)) return f(*e);
  if (auto* e = EventOf<const std::string&>(c, which)) return f(*e);
  // Reached when no kind matched: the component is not one of these controls, or its number is out
  // of range.
  NoSuchEvent(c, which);
}

// A listener of the layer, as the event calls it; `Passed` is what the delegate is called with.
template <class Passed, class... A>
int64_t Listen(engine::Component* c, int32_t which, ScriptDelegate listener) {
  // The event is looked up before the delegate is tested, so a wrong control or number is reported
  // first, even when the listener is null as well.
  auto& event = EventOrThrow<A...>(c, which);
  if (!listener) BadArgument("a listener must be a delegate, not null");
  // The text that identifies the listener in the log, for example "listener of onClick of
  // 'Start'". It is put together now and stored with the action, so it keeps the name the object
  // had when the listener was added.
  std::string what = "listener of " + std::string(EventName(c, which)) + " of '" + c->ObjectName() + "'";
  // An event without arguments needs MakeHostAction with an empty list. Passed is void in that
  // case and cannot stand for an argument, so the choice has to be made at compile time; with a
  // plain if, both branches would have to compile.
  if constexpr (sizeof...(A) == 0) {
    return static_cast<int64_t>(event.AddListener(engine::MakeHostAction<>(std::move(listener), std::move(what))));
  } else {
    // The action is made for Passed rather than for A, because the two can differ: a text event
    // hands over a const reference, while the delegate takes a std::string. The returned number is
    // what RemoveListener expects for the same control and event.
    return static_cast<int64_t>(event.AddListener(engine::MakeHostAction<Passed>(std::move(listener), std::move(what))));
  }
}

// The void is a placeholder for Passed: with no argument types after it, Listen takes its first
// branch and does not use it.
int64_t AddListener(engine::Component* c, int32_t which, ScriptDelegate listener) { return Listen<void>(c, which, std::move(listener)); }
// The first type is what the delegate is called with, the second the event's own argument, which
// selects the specialization of EventOf. The int, float and Vector2 members below are built the
// same way.
int64_t AddBoolListener(engine::Component* c, int32_t which, ScriptAction<bool> l) { return Listen<bool, bool>(c, which, std::move(l)); }
int64_t AddIntListener(engine::Component* c, int32_t which, ScriptAction<int32_t> l) { return Listen<int32_t, int>(c, which, std::move(l)); }
int64_t AddFloatListener(engine::Component* c, int32_t which, ScriptAction<float> l) { return Listen<float, float>(c, which, std::move(l)); }
int64_t AddVector2Listener(engine::Component* c, int32_t which, ScriptAction<Vector2> l) {
  return Listen<Vector2, Vector2>(c, which, std::move(l));
}
// The one case in which the two types differ: the event is found by const std::string&, and the
// delegate is called with a std::string.
int64_t AddTextListener(engine::Component* c, int32_t which, ScriptAction<std::string> l) {
  return Listen<std::string, const std::string&>(c, which, std::move(l));
}
// The caller does not say what arguments the event has; WithEvent finds that out. The id is looked
// up in this one event, so `which` must be the number the listener was added with.
void RemoveListener(engine::Component* c, int32_t which, int64_t id) {
  WithEvent(c, which, [id](auto& e) { e.RemoveListener(static_cast<engine::ListenerId>(id)); });
}
void RemoveAllListeners(engine::Component* c, int32_t which) {
  WithEvent(c, which, [](auto& e) { e.RemoveAllListeners(); });
}
// Counts the run-time listeners, which is the kind Listen adds. The lambda writes into n by
// reference, since WithEvent itself returns nothing; if there is no such event the exception
// leaves before the return.
int32_t ListenerCount(engine::Component* c, int32_t which) {
  int32_t n = 0;
  WithEvent(c, which, [&n](auto& e) { n = e.RuntimeListenerCount(); });
  return n;
}
// Fires the event from the layer without touching the control. InvokeBool with true, for example,
// calls the toggle's listeners but does not switch the toggle on; ToggleSetIsOn is the member that
// changes its state. The argument type must match the event's, otherwise EventOrThrow refuses the
// call.
void Invoke(engine::Component* c, int32_t which) { EventOrThrow<>(c, which).Invoke(); }
void InvokeBool(engine::Component* c, int32_t which, bool v) { EventOrThrow<bool>(c, which).Invoke(v); }
void InvokeInt(engine::Component* c, int32_t which, int32_t v) { EventOrThrow<int>(c, which).Invoke(v); }
void InvokeFloat(engine::Component* c, int32_t which, float v) { EventOrThrow<float>(c, which).Invoke(v); }
void InvokeVector2(engine::Component* c, int32_t which, const Vector2& v) { EventOrThrow<Vector2>(c, which).Invoke(v); }
void InvokeText(engine::Component* c, int32_t which, const std::string& v) { EventOrThrow<const std::string&>(c, which).Invoke(v); }

// ---- the canvas-group cascade (the engine's canvas group is the scene section's) ----

float GroupNewAlpha(CanvasGroupNew* g) { return g->mAlpha(); }
void GroupNewCrossFadeAlpha(CanvasGroupNew* g, float a) { g->CrossFadeAlpha(a); }
bool GroupNewInteractable(CanvasGroupNew* g) { return g->mInteractable(); }
void GroupNewInteractableSet(CanvasGroupNew* g, bool on) { g->InteractableSet(on); }
// The component takes the transform by reference, so there has to be one. The parameter is a plain
// pointer, not the OrNull used where null has a meaning.
void GroupNewRegisterAddObj(CanvasGroupNew* g, engine::Transform* t) { g->RegisterAddObj(*t); }
void GroupNewInit(CanvasGroupNew* g) { g->_Init(); }

// ---- the project's UI components ----

// Every quad of the graphic becomes one band a pair of colours, so a long list times a text's
// glyphs would build a mesh of more quads than memory holds.
constexpr size_t kMaxGradientColors = 1024;

// The colours are copied into a new list that the gradient then shares, so it does not depend on
// the vector of this call, which is gone when the member returns. 1024 colours are accepted, 1025
// are refused before the copy is made.
void GradientSetColorArray(GradientUI2* g, const std::vector<engine::Color32>& colors) {
  if (colors.size() > kMaxGradientColors)
    OutOfRange("a gradient has at most " + std::to_string(kMaxGradientColors) + " colours, not " + std::to_string(colors.size()));
  g->SetColorArray(std::make_shared<std::vector<engine::Color32>>(colors));
}
int32_t GradientDir(GradientUI2* g) { return static_cast<int32_t>(g->GradientDir()); }
// Any number: a direction out of 0..3 draws nothing, as the component defines.
void GradientSetDir(GradientUI2* g, int32_t dir) { g->SetGradientDir(static_cast<GradientUI2::EGradientDir>(dir)); }

// The action fields of the pointer relays and the slider, by number:
//   ButtonExtend: 0 AC_OnPointerEnter, 1 AC_OnPointerExit;
//   ButtonExtend2: 0 OnPointerEnterAC, 1 OnPointerExitAC, 2 OnPointerDownAC, 3 OnPointerUpAC, 4 OnClickAC;
//   SliderExtend: 0 BeginDragAC, 1 EndDragAC.
std::function<void()>& HookOf(engine::Component* c, int32_t which, const char** name) {
  // The three tables hold the field names in the order of the numbers listed above, and each must
  // stay in step with the choice made in its branch below. They are static, so the pointer given
  // back through `name` stays valid after the return.
  static const char* kButton[] = {"AC_OnPointerEnter", "AC_OnPointerExit"};
  static const char* kButton2[] = {"OnPointerEnterAC", "OnPointerExitAC", "OnPointerDownAC", "OnPointerUpAC", "OnClickAC"};
  static const char* kSlider[] = {"BeginDragAC", "EndDragAC"};
  // The range is part of the condition, so a number the component does not have falls through to
  // the exception at the end instead of reading past the table.
  if (auto* b = dynamic_cast<ButtonExtend*>(c); b && which >= 0 && which < 2) {
    *name = kButton[which];
    return which == 0 ? b->AC_OnPointerEnter : b->AC_OnPointerExit;
  }
  if (auto* b = dynamic_cast<ButtonExtend2*>(c); b && which >= 0 && which < 5) {
    *name = kButton2[which];
    // The addresses of this component's own fields, gathered anew in each call as they differ from
    // one component to the next. The order is that of kButton2: number 2 gives OnPointerDownAC in
    // both arrays.
    std::function<void()>* hooks[] = {&b->OnPointerEnterAC, &b->OnPointerExitAC, &b->OnPointerDownAC, &b->OnPointerUpAC, &b->OnClickAC};
    return *hooks[which];
  }
  if (auto* s = dynamic_cast<SliderExtend*>(c); s && which >= 0 && which < 2) {
    *name = kSlider[which];
    return which == 0 ? s->BeginDragAC : s->EndDragAC;
  }
  // Reached for a component of another kind and for a number outside its range alike; the message
  // names both, so the two can be told apart.
  BadArgument("a " + engine::SceneRefs::KindName(typeid(*c)) + " has no action field " + std::to_string(which));
}
// Reads the field and turns the stored function back into the layer's delegate. The name is not
// needed here, but HookOf writes through the pointer, so there must be a variable for it.
ScriptDelegate Hook(engine::Component* c, int32_t which) {
  const char* name = nullptr;
  return engine::DelegateOf(HookOf(c, which, &name));
}
// A field holds one action, so setting it replaces the previous one; this differs from the events
// above, where listeners add up and are removed by number. For the same reason no id is returned.
void SetHook(engine::Component* c, int32_t which, ScriptDelegate action) {
  const char* name = nullptr;
  // Must be a reference: with a copy, the assignment below would change a local function and leave
  // the component's field as it was.
  std::function<void()>& hook = HookOf(c, which, &name);
  // The text names the field and the object, such as "OnClickAC of 'Start'", and plays the same
  // part as the text built in Listen. Null is not refused here as it is there.
  hook = engine::MakeHostAction<>(std::move(action), std::string(name) + " of '" + c->ObjectName() + "'");
}
bool SliderSendsCallBack(SliderExtend* s) { return s->IsSendCallBack; }
void SliderSetSendsCallBack(SliderExtend* s, bool on) { s->IsSendCallBack = on; }

float TextSpacing(TextExtend* t) { return t->fSpacing; }
// The spacing is a plain field that can change without the graphic noticing, so the graphic is
// marked dirty afterwards. Without that, the text would keep the mesh built with the old spacing
// until something else rebuilt it.
void TextSetSpacing(TextExtend* t, float spacing) {
  t->fSpacing = spacing;
  t->SetGraphicDirty();
}
int32_t TextRowWordCount(TextExtend* t) { return t->RowWordCount; }
// The count is checked first, then stored, then the graphic is marked dirty as for the spacing. 0
// is a valid value and means a single row; negative numbers are refused with the old count still
// in place.
void TextSetRowWordCount(TextExtend* t, int32_t count) {
  if (count < 0) OutOfRange("a row word count is 0 (one row) or more, not " + std::to_string(count));
  t->RowWordCount = count;
  t->SetGraphicDirty();
}

// More than this many cells a side would build a mesh of millions of quads every frame.
constexpr int32_t kMaxSubdivision = 256;

int32_t PerspSubdivision(UiPerspectiveFx* p) { return p->subdivision; }
// At the limit of 256 a side there are 256 x 256 = 65536 cells; 257 is refused. The lower bound of
// 1 keeps at least one cell, so there is a mesh to draw and no division into zero parts.
void PerspSetSubdivision(UiPerspectiveFx* p, int32_t n) {
  if (n < 1 || n > kMaxSubdivision)
    OutOfRange("a subdivision is 1 to " + std::to_string(kMaxSubdivision) + " cells a side, not " + std::to_string(n));
  p->subdivision = n;
  p->SetGraphicDirty();
}
float PerspScale(UiPerspectiveFx* p) { return p->perspectiveScale; }
// Like the subdivision, the scale shapes the mesh, so the graphic has to be marked dirty for the
// new value to show.
void PerspSetScale(UiPerspectiveFx* p, float scale) {
  p->perspectiveScale = scale;
  p->SetGraphicDirty();
}
bool PerspAlwaysRefresh(UiPerspectiveFx* p) { return p->alwaysRefresh; }
void PerspSetAlwaysRefresh(UiPerspectiveFx* p, bool on) { p->alwaysRefresh = on; }

// ---- the video player ----

void VideoOpen(engine::VideoPlayer* v, const std::string& location, bool autoPlay) {
  if (location.empty()) BadArgument("a video's location must not be empty");
  v->Open(location, autoPlay);
}
std::string VideoLocation(engine::VideoPlayer* v) { return v->Location(); }
void VideoPlay(engine::VideoPlayer* v) { v->Play(); }
void VideoPause(engine::VideoPlayer* v) { v->Pause(); }
void VideoStop(engine::VideoPlayer* v) { v->Stop(); }
void VideoClose(engine::VideoPlayer* v) { v->Close(); }
bool VideoIsPlaying(engine::VideoPlayer* v) { return v->IsPlaying(); }
double VideoTime(engine::VideoPlayer* v) { return v->Time(); }
void VideoSeek(engine::VideoPlayer* v, double seconds) { v->Seek(seconds); }
double VideoLength(engine::VideoPlayer* v) { return v->Duration(); }
bool VideoLooping(engine::VideoPlayer* v) { return v->Looping(); }
void VideoSetLooping(engine::VideoPlayer* v, bool on) { v->SetLooping(on); }
double VideoRate(engine::VideoPlayer* v) { return v->PlaybackRate(); }
// Both ends are allowed, so 0 and 100 pass. The condition is the negation of the allowed range,
// which refuses NaN as well: a test for rate < 0 || rate > 100 would let it through to the player.
void VideoSetRate(engine::VideoPlayer* v, double rate) {
  if (!(rate >= 0 && rate <= 100)) OutOfRange("a playback rate is 0 to 100, not " + NumberText(rate));
  v->SetPlaybackRate(rate);
}
float VideoVolume(engine::VideoPlayer* v) { return v->Volume(); }
void VideoSetVolume(engine::VideoPlayer* v, float volume) { v->SetVolume(volume); }
// Wraps the texture the player gives at the moment of the call. Like the other texture references,
// it is let go through AssetRelease.
TextureRef* VideoTexture(engine::VideoPlayer* v) { return MakeTextureRef(v->GetTexture()); }
int64_t VideoFrame(engine::VideoPlayer* v) { return v->FramesDrawn(); }
// A listener of the player's events, called with the event's number (engine::VideoEvent).
int32_t VideoAddListener(engine::VideoPlayer* v, ScriptAction<int32_t> listener) {
  // Tested before the action is made, so the mistake shows at the call that adds the listener and
  // not later, when an event fires.
  if (!listener) BadArgument("a listener must be a delegate, not null");
  auto action = engine::MakeHostAction<int32_t>(std::move(listener), "video listener of '" + v->ObjectName() + "'");
  // Adapts the player's three arguments to the delegate's one: the player and the last number are
  // dropped, and the event goes on as its integer value. The action is captured by copy because it
  // has to live as long as the player keeps the listener, well past the end of this function.
  return v->AddListener([action](engine::VideoPlayer&, engine::VideoEvent e, int) { action(static_cast<int32_t>(e)); });
}
void VideoRemoveListener(engine::VideoPlayer* v, int32_t id) { v->RemoveListener(id); }

}  // namespace

// Builds the table that connects the functions above to the layer. Each entry gives the function,
// the managed class, the method's name there and the names of its parameters in the order of the
// C++ ones. The class and method names must agree with the C# declarations, so a rename has to be
// made on both sides. The function's signature is the other half of that agreement.
std::vector<engine::NativeMember> HostApiWidgetMembers() {
  using engine::Member;
  using engine::MemberThreads;
  // AssetRelease is the one entry marked MemberThreads::Any, because the finalizer thread calls
  // it; a function that touches controls must not be marked so. Some entries serve more than their
  // class suggests: the release under Engine.Texture also lets go of sprites, and the action
  // fields of both button kinds and of the slider share the two hook members under
  // Engine.Selectable.
  std::vector<engine::NativeMember> members = {
      Member<&GraphicColor>("Engine.Graphic", "NativeColor", "graphic, color"),
      Member<&GraphicSetColor>("Engine.Graphic", "NativeSetColor", "graphic, color"),
      Member<&GraphicRaycastTarget>("Engine.Graphic", "NativeRaycastTarget", "graphic"),
      Member<&GraphicSetRaycastTarget>("Engine.Graphic", "NativeSetRaycastTarget", "graphic, on"),
      Member<&GraphicCrossFadeAlpha>("Engine.Graphic", "NativeCrossFadeAlpha", "graphic, alpha, duration, ignoreTimeScale"),
      Member<&GraphicCrossFadeColor>("Engine.Graphic", "NativeCrossFadeColor", "graphic, target, duration, ignoreTimeScale, useAlpha"),
      Member<&GraphicSetNativeSize>("Engine.Graphic", "NativeSetNativeSize", "graphic"),
      Member<&ImageSprite>("Engine.Image", "NativeSprite", "image"),
      Member<&ImageSetSprite>("Engine.Image", "NativeSetSprite", "image, sprite"),
      Member<&ImageFillAmount>("Engine.Image", "NativeFillAmount", "image"),
      Member<&ImageSetFillAmount>("Engine.Image", "NativeSetFillAmount", "image, amount"),
      Member<&ImageType>("Engine.Image", "NativeType", "image"),
      Member<&ImageSetType>("Engine.Image", "NativeSetType", "image, type"),
      Member<&ImagePreserveAspect>("Engine.Image", "NativePreserveAspect", "image"),
      Member<&ImageSetPreserveAspect>("Engine.Image", "NativeSetPreserveAspect", "image, on"),
      Member<&ImageFillMethod>("Engine.Image", "NativeFillMethod", "image"),
      Member<&ImageSetFillMethod>("Engine.Image", "NativeSetFillMethod", "image, method"),
      Member<&ImageFillOrigin>("Engine.Image", "NativeFillOrigin", "image"),
      Member<&ImageSetFillOrigin>("Engine.Image", "NativeSetFillOrigin", "image, origin"),
      Member<&RawImageTexture>("Engine.RawImage", "NativeTexture", "image"),
      Member<&RawImageSetTexture>("Engine.RawImage", "NativeSetTexture", "image, texture"),
      Member<&RawImageUvRect>("Engine.RawImage", "NativeUvRect", "image, rect"),
      Member<&RawImageSetUvRect>("Engine.RawImage", "NativeSetUvRect", "image, rect"),
      Member<&TextText>("Engine.Text", "NativeText", "text"),
      Member<&TextSetText>("Engine.Text", "NativeSetText", "text, value"),
      Member<&TextFontSize>("Engine.Text", "NativeFontSize", "text"),
      Member<&TextSetFontSize>("Engine.Text", "NativeSetFontSize", "text, size"),
      Member<&TextAlignment>("Engine.Text", "NativeAlignment", "text"),
      Member<&TextSetAlignment>("Engine.Text", "NativeSetAlignment", "text, anchor"),
      Member<&TextLineSpacing>("Engine.Text", "NativeLineSpacing", "text"),
      Member<&TextSetLineSpacing>("Engine.Text", "NativeSetLineSpacing", "text, spacing"),
      Member<&TextPreferredWidth>("Engine.Text", "NativePreferredWidth", "text"),
      Member<&TextPreferredHeight>("Engine.Text", "NativePreferredHeight", "text"),
      Member<&TextureCreate>("Engine.Texture2D", "NativeCreate", "width, height"),
      Member<&TextureWidth>("Engine.Texture", "NativeWidth", "texture"),
      Member<&TextureHeight>("Engine.Texture", "NativeHeight", "texture"),
      Member<&TextureName>("Engine.Texture", "NativeTextureName", "texture"),
      Member<&TextureSetName>("Engine.Texture", "NativeSetTextureName", "texture, name"),
      Member<&AssetRelease, MemberThreads::Any>("Engine.Texture", "NativeRelease", "id"),
      Member<&AssetLiveCount>("Engine.Texture", "NativeLiveCount", ""),
      Member<&SpriteCreate>("Engine.Sprite", "NativeCreate", "texture, rect, pivot, pixelsPerUnit"),
      Member<&SpriteTexture>("Engine.Sprite", "NativeTexture", "sprite"),
      Member<&SpriteRect>("Engine.Sprite", "NativeRect", "sprite, rect"),
      Member<&SpritePivot>("Engine.Sprite", "NativePivot", "sprite, pivot"),
      Member<&SpritePixelsPerUnit>("Engine.Sprite", "NativePixelsPerUnit", "sprite"),
      Member<&SelectableInteractable>("Engine.Selectable", "NativeInteractable", "selectable"),
      Member<&SelectableSetInteractable>("Engine.Selectable", "NativeSetInteractable", "selectable, on"),
      Member<&SelectableIsInteractable>("Engine.Selectable", "NativeIsInteractable", "selectable"),
      Member<&SelectableSelect>("Engine.Selectable", "NativeSelect", "selectable"),
      Member<&ToggleIsOn>("Engine.Toggle", "NativeIsOn", "toggle"),
      Member<&ToggleSetIsOn>("Engine.Toggle", "NativeSetIsOn", "toggle, on"),
      Member<&ToggleSetIsOnWithoutNotify>("Engine.Toggle", "NativeSetIsOnWithoutNotify", "toggle, on"),
      Member<&ToggleGroupOf>("Engine.Toggle", "NativeGroup", "toggle"),
      Member<&ToggleSetGroup>("Engine.Toggle", "NativeSetGroup", "toggle, group"),
      Member<&ToggleGroupAllowSwitchOff>("Engine.ToggleGroup", "NativeAllowSwitchOff", "group"),
      Member<&ToggleGroupSetAllowSwitchOff>("Engine.ToggleGroup", "NativeSetAllowSwitchOff", "group, on"),
      Member<&ToggleGroupAnyTogglesOn>("Engine.ToggleGroup", "NativeAnyTogglesOn", "group"),
      Member<&ToggleGroupSetAllTogglesOff>("Engine.ToggleGroup", "NativeSetAllTogglesOff", "group, sendCallback"),
      Member<&SliderValue>("Engine.Slider", "NativeValue", "slider"),
      Member<&SliderSetValue>("Engine.Slider", "NativeSetValue", "slider, value"),
      Member<&SliderSetValueWithoutNotify>("Engine.Slider", "NativeSetValueWithoutNotify", "slider, value"),
      Member<&SliderMinValue>("Engine.Slider", "NativeMinValue", "slider"),
      Member<&SliderSetMinValue>("Engine.Slider", "NativeSetMinValue", "slider, value"),
      Member<&SliderMaxValue>("Engine.Slider", "NativeMaxValue", "slider"),
      Member<&SliderSetMaxValue>("Engine.Slider", "NativeSetMaxValue", "slider, value"),
      Member<&SliderWholeNumbers>("Engine.Slider", "NativeWholeNumbers", "slider"),
      Member<&SliderSetWholeNumbers>("Engine.Slider", "NativeSetWholeNumbers", "slider, on"),
      Member<&SliderNormalizedValue>("Engine.Slider", "NativeNormalizedValue", "slider"),
      Member<&SliderSetNormalizedValue>("Engine.Slider", "NativeSetNormalizedValue", "slider, value"),
      Member<&ScrollNormalizedPosition>("Engine.ScrollRect", "NativeNormalizedPosition", "scroll, position"),
      Member<&ScrollSetNormalizedPosition>("Engine.ScrollRect", "NativeSetNormalizedPosition", "scroll, position"),
      Member<&ScrollHorizontal>("Engine.ScrollRect", "NativeHorizontal", "scroll"),
      Member<&ScrollSetHorizontal>("Engine.ScrollRect", "NativeSetHorizontal", "scroll, value"),
      Member<&ScrollVertical>("Engine.ScrollRect", "NativeVertical", "scroll"),
      Member<&ScrollSetVertical>("Engine.ScrollRect", "NativeSetVertical", "scroll, value"),
      Member<&ScrollContent>("Engine.ScrollRect", "NativeContent", "scroll"),
      Member<&ScrollSetContent>("Engine.ScrollRect", "NativeSetContent", "scroll, content"),
      Member<&ScrollStopMovement>("Engine.ScrollRect", "NativeStopMovement", "scroll"),
      Member<&InputText>("Engine.InputField", "NativeText", "field"),
      Member<&InputSetText>("Engine.InputField", "NativeSetText", "field, text"),
      Member<&InputSetTextWithoutNotify>("Engine.InputField", "NativeSetTextWithoutNotify", "field, text"),
      Member<&InputCharacterLimit>("Engine.InputField", "NativeCharacterLimit", "field"),
      Member<&InputSetCharacterLimit>("Engine.InputField", "NativeSetCharacterLimit", "field, limit"),
      Member<&InputIsFocused>("Engine.InputField", "NativeIsFocused", "field"),
      Member<&InputActivate>("Engine.InputField", "NativeActivate", "field"),
      Member<&InputDeactivate>("Engine.InputField", "NativeDeactivate", "field"),
      Member<&AddListener>("Engine.UIEventBase", "NativeAdd", "control, which, listener"),
      Member<&AddBoolListener>("Engine.UIEventBase", "NativeAddBool", "control, which, listener"),
      Member<&AddIntListener>("Engine.UIEventBase", "NativeAddInt", "control, which, listener"),
      Member<&AddFloatListener>("Engine.UIEventBase", "NativeAddFloat", "control, which, listener"),
      Member<&AddVector2Listener>("Engine.UIEventBase", "NativeAddVector2", "control, which, listener"),
      Member<&AddTextListener>("Engine.UIEventBase", "NativeAddText", "control, which, listener"),
      Member<&RemoveListener>("Engine.UIEventBase", "NativeRemove", "control, which, id"),
      Member<&RemoveAllListeners>("Engine.UIEventBase", "NativeRemoveAll", "control, which"),
      Member<&ListenerCount>("Engine.UIEventBase", "NativeCount", "control, which"),
      Member<&Invoke>("Engine.UIEventBase", "NativeInvoke", "control, which"),
      Member<&InvokeBool>("Engine.UIEventBase", "NativeInvokeBool", "control, which, value"),
      Member<&InvokeInt>("Engine.UIEventBase", "NativeInvokeInt", "control, which, value"),
      Member<&InvokeFloat>("Engine.UIEventBase", "NativeInvokeFloat", "control, which, value"),
      Member<&InvokeVector2>("Engine.UIEventBase", "NativeInvokeVector2", "control, which, value"),
      Member<&InvokeText>("Engine.UIEventBase", "NativeInvokeText", "control, which, value"),
      Member<&GroupNewAlpha>("Tavrel.CanvasGroupNew", "NativeAlpha", "group"),
      Member<&GroupNewCrossFadeAlpha>("Tavrel.CanvasGroupNew", "NativeCrossFadeAlpha", "group, alpha"),
      Member<&GroupNewInteractable>("Tavrel.CanvasGroupNew", "NativeInteractable", "group"),
      Member<&GroupNewInteractableSet>("Tavrel.CanvasGroupNew", "NativeInteractableSet", "group, on"),
      Member<&GroupNewRegisterAddObj>("Tavrel.CanvasGroupNew", "NativeRegisterAddObj", "group, trans"),
      Member<&GroupNewInit>("Tavrel.CanvasGroupNew", "NativeInit", "group"),
      Member<&GradientSetColorArray>("Tavrel.GradientUI2", "NativeSetColorArray", "gradient, colors"),
      Member<&GradientDir>("Tavrel.GradientUI2", "NativeGradientDir", "gradient"),
      Member<&GradientSetDir>("Tavrel.GradientUI2", "NativeSetGradientDir", "gradient, dir"),
      Member<&Hook>("Engine.Selectable", "NativeHook", "control, which"),
      Member<&SetHook>("Engine.Selectable", "NativeSetHook", "control, which, action"),
      Member<&SliderSendsCallBack>("Tavrel.SliderExtend", "NativeIsSendCallBack", "slider"),
      Member<&SliderSetSendsCallBack>("Tavrel.SliderExtend", "NativeSetIsSendCallBack", "slider, on"),
      Member<&TextSpacing>("Tavrel.TextExtend", "NativeSpacing", "effect"),
      Member<&TextSetSpacing>("Tavrel.TextExtend", "NativeSetSpacing", "effect, spacing"),
      Member<&TextRowWordCount>("Tavrel.TextExtend", "NativeRowWordCount", "effect"),
      Member<&TextSetRowWordCount>("Tavrel.TextExtend", "NativeSetRowWordCount", "effect, count"),
      Member<&PerspSubdivision>("Tavrel.UiPerspFx", "NativeSubdivision", "effect"),
      Member<&PerspSetSubdivision>("Tavrel.UiPerspFx", "NativeSetSubdivision", "effect, count"),
      Member<&PerspScale>("Tavrel.UiPerspFx", "NativeScale", "effect"),
      Member<&PerspSetScale>("Tavrel.UiPerspFx", "NativeSetScale", "effect, scale"),
      Member<&PerspAlwaysRefresh>("Tavrel.UiPerspFx", "NativeAlwaysRefresh", "effect"),
      Member<&PerspSetAlwaysRefresh>("Tavrel.UiPerspFx", "NativeSetAlwaysRefresh", "effect, on"),
      Member<&VideoOpen>("Engine.VideoPlayer", "NativeOpen", "player, location, autoPlay"),
      Member<&VideoLocation>("Engine.VideoPlayer", "NativeLocation", "player"),
      Member<&VideoPlay>("Engine.VideoPlayer", "NativePlay", "player"),
      Member<&VideoPause>("Engine.VideoPlayer", "NativePause", "player"),
      Member<&VideoStop>("Engine.VideoPlayer", "NativeStop", "player"),
      Member<&VideoClose>("Engine.VideoPlayer", "NativeClose", "player"),
      Member<&VideoIsPlaying>("Engine.VideoPlayer", "NativeIsPlaying", "player"),
      Member<&VideoTime>("Engine.VideoPlayer", "NativeTime", "player"),
      Member<&VideoSeek>("Engine.VideoPlayer", "NativeSeek", "player, seconds"),
      Member<&VideoLength>("Engine.VideoPlayer", "NativeLength", "player"),
      Member<&VideoLooping>("Engine.VideoPlayer", "NativeLooping", "player"),
      Member<&VideoSetLooping>("Engine.VideoPlayer", "NativeSetLooping", "player, on"),
      Member<&VideoRate>("Engine.VideoPlayer", "NativeRate", "player"),
      Member<&VideoSetRate>("Engine.VideoPlayer", "NativeSetRate", "player, rate"),
      Member<&VideoVolume>("Engine.VideoPlayer", "NativeVolume", "player"),
      Member<&VideoSetVolume>("Engine.VideoPlayer", "NativeSetVolume", "player, volume"),
      Member<&VideoTexture>("Engine.VideoPlayer", "NativeTexture", "player"),
      Member<&VideoFrame>("Engine.VideoPlayer", "NativeFrame", "player"),
      Member<&VideoAddListener>("Engine.VideoPlayer", "NativeAddListener", "player, listener"),
      Member<&VideoRemoveListener>("Engine.VideoPlayer", "NativeRemoveListener", "player, id"),
  };
  // Adds the tween members, so the caller gets both groups as one list with the widgets first. The
  // entries are moved rather than copied, which is why the loop variable is not const.
  for (engine::NativeMember& m : HostApiTweenMembers()) members.push_back(std::move(m));
  return members;
}

}  // namespace Tavrel
