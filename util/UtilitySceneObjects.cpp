/*
 * Finds, creates, copies and places scene objects, hooks callbacks to interface events, parses
 * colours and moves a skinned mesh to another skeleton. The functions keep no state of their own
 * and act directly on the objects passed in. Creation, ReSetObj, Setparent2D and Setparent3D share
 * two steps, ResetPlacement for the local pose and Stretch for the rectangle. Where a copy is
 * asked for, it is made first and only the copy is changed. A missing object or event is logged
 * under the operation's name, and the call ends there.
 */
#include "util/UtilitySceneObjects.h"

#include <cctype>

#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/SceneObjectCopy.h"

namespace Common {

using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

void ResetPlacement(Transform& t) {
  t.SetLocalPosition({0, 0, 0});
  t.SetLocalRotation(engine::Quaternion::Identity());
  t.SetLocalScale(Vector3::One());
}

// Anchors on the parent's corners with a size delta of zero make the rectangle as large as its
// parent. Rotation and scale are left alone; ReSetObj resets those through ResetPlacement.
void Stretch(RectTransform& r) {
  r.SetAnchorMin({0, 0});
  r.SetAnchorMax({1, 1});
  r.SetAnchoredPosition3D({0, 0, 0});
  r.SetSizeDelta({0, 0});
}

// Matches "self" in any letter case and nothing longer, so "selfie" is still looked up as a path.
// The length check keeps the loop inside the text, and the cast is needed because std::tolower is
// undefined for negative char values.
bool IsSelf(std::string_view path) {
  if (path.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(path[i])) != "self"[i]) return false;
  return true;
}

// The transform kind is chosen here, at creation, and GetUIEmptyObj relies on it. The placement is
// reset after parenting because the values are local, that is, relative to the new parent. Without
// a parent the object is left unparented.
GameObject* MakeEmpty(const std::string& name, Transform* parent, bool rect) {
  const std::string objName = name.empty() ? "GameObject" : name;
  GameObject* go = rect ? GameObject::CreateWith<RectTransform>(objName) : GameObject::Create(objName);
  if (parent) go->GetTransform().SetParent(parent, false);
  ResetPlacement(go->GetTransform());
  return go;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The channels of "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA"; false for anything else.
bool ParseHtmlColor(const std::string& text, engine::Color& out) {
  // `out` is written only at the end, so a rejected text leaves it unchanged.
  if (text.empty() || text[0] != '#') return false;
  const std::string hex = text.substr(1);
  const size_t n = hex.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  // Checking every digit first means HexDigit cannot return -1 in the arithmetic below.
  for (char c : hex)
    if (HexDigit(c) < 0) return false;
  const bool shortForm = n <= 4;
  const size_t channels = shortForm ? n : n / 2;
  // Alpha starts at 1 for the forms that have no alpha digits.
  float v[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < channels; ++i) {
    // A short digit stands for itself doubled, and 17 times the digit gives that: F is 255 and 8
    // is 136 (0x88), so "#F80" reads as 255, 136, 0.
    const int byte = shortForm ? HexDigit(hex[i]) * 17 : HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]);
    v[i] = static_cast<float>(byte) / 255.0f;
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

// A listener that calls `ac` when it is set.
template <class... Args>
auto Calling(std::function<void(Args...)> ac) {
  // The listener owns the callback. An empty std::function would throw when called, so it is
  // tested at each event; registering an empty one on a button, for example, leaves a listener
  // that does nothing.
  return [ac = std::move(ac)](Args... args) {
    if (ac) ac(args...);
  };
}

}  // namespace

void UtilitySceneObjects::LogMissing(const char* operation, const char* what) {
  engine::Debug::LogError(std::string("UtilityScript.") + operation + ": no " + what + " was given; nothing was done");
}

void UtilitySceneObjects::LogPlainTransform(const char* operation, const GameObject& go) {
  engine::Debug::LogError(std::string("UtilityScript.") + operation + ": \"" + go.Name() +
                          "\" was made with a plain transform and cannot take a rectangle transform");
}

void UtilitySceneObjects::LogCannotAdd(const char* operation, const GameObject& go) {
  engine::Debug::LogError(std::string("UtilityScript.") + operation + ": \"" + go.Name() +
                          "\" lacks the component, and that kind cannot be added by itself");
}

// Only a missing parent is logged; a path that finds nothing is left to the caller, and
// GetSceneObject passes it on as null.
Transform* UtilitySceneObjects::Resolve(std::string_view path, Transform* parent, const char* operation) {
  if (!parent) {
    LogMissing(operation, "parent");
    return nullptr;
  }
  if (IsSelf(path)) return parent;
  return parent->Find(path);
}

// ---- lookup ----

GameObject* UtilitySceneObjects::GetSceneObject(std::string_view path, Transform* parent) {
  Transform* at = Resolve(path, parent, "GetSceneObject");
  return at ? &at->GetGameObject() : nullptr;
}

std::vector<RectTransform*> UtilitySceneObjects::GetSelectComponent(Transform* parent, std::string_view key) {
  std::vector<RectTransform*> all;
  if (!parent) {
    LogMissing("GetSelectComponent", "parent");
    return all;
  }
  Collect(parent->GetGameObject(), all);
  // Names must match exactly, including case. Several objects may share the name, and each of them
  // stays in the result.
  std::erase_if(all, [key](RectTransform* r) { return r->GetGameObject().Name() != key; });
  return all;
}

// ---- creating and placing ----

GameObject* UtilitySceneObjects::NewSceneObj(const std::string& name) { return GameObject::Create(name); }

GameObject* UtilitySceneObjects::GetEmptyObj(const std::string& objName, Transform* parent) {
  return MakeEmpty(objName, parent, false);
}

RectTransform* UtilitySceneObjects::GetUIEmptyObj(const std::string& objName, Transform* parent) {
  GameObject* go = MakeEmpty(objName, parent, true);
  go->AddComponent<engine::CanvasRenderer>();
  // The static cast holds only because MakeEmpty was asked for a rectangle transform.
  auto& rect = static_cast<RectTransform&>(go->GetTransform());
  rect.SetAnchoredPosition3D({0, 0, 0});
  return &rect;
}

GameObject* UtilitySceneObjects::InitstanceObj(GameObject* obj, bool isReset) {
  if (!obj) {
    LogMissing("InitstanceObj", "object");
    return nullptr;
  }
  GameObject* copy = engine::SceneObjectCopy::Copy(*obj);
  if (isReset) ReSetObj(copy);
  return copy;
}

void UtilitySceneObjects::ReSetObj(GameObject* obj) {
  if (!obj) {
    LogMissing("ReSetObj", "object");
    return;
  }
  ResetPlacement(obj->GetTransform());
  // Stretch comes after the pose reset so that the anchors, position and size it sets are the
  // final ones. A plain transform needs the pose reset alone.
  if (auto* rect = dynamic_cast<RectTransform*>(&obj->GetTransform())) Stretch(*rect);
}

void UtilitySceneObjects::SetParent2D(RectTransform* rect, Transform* parent, bool isRest) {
  if (!rect) {
    LogMissing("SetParent2D", "rectangle transform");
    return;
  }
  if (parent) rect->SetParent(parent, true);
  // Narrower than Stretch: anchors, size and rotation keep their values.
  if (isRest) {
    rect->SetAnchoredPosition({0, 0});
    rect->SetLocalPosition({0, 0, 0});
    rect->SetLocalScale(Vector3::One());
  }
}

RectTransform* UtilitySceneObjects::Setparent2D(GameObject* obj, Transform* parent, bool isInstantiate, bool isRest) {
  if (!obj) {
    LogMissing("Setparent2D", "object");
    return nullptr;
  }
  // The flag asks for a rectangle transform on the copy even where the original has a plain one.
  // The cast below can therefore fail only for the object itself, and that is detected before it
  // is moved.
  GameObject* placed = isInstantiate ? engine::SceneObjectCopy::Copy(*obj, true) : obj;
  auto* rect = dynamic_cast<RectTransform*>(&placed->GetTransform());
  if (!rect) {
    LogPlainTransform("Setparent2D", *obj);
    return nullptr;
  }
  rect->SetParent(parent, true);
  if (isRest) Stretch(*rect);
  return rect;
}

Transform* UtilitySceneObjects::Setparent3D(GameObject* obj, Transform* parent, bool isInstantiate, bool isRest) {
  if (!obj) {
    LogMissing("Setparent3D", "object");
    return nullptr;
  }
  // Either kind of transform will do here, so the copy keeps the original's kind and nothing needs
  // a cast.
  GameObject* placed = isInstantiate ? engine::SceneObjectCopy::Copy(*obj) : obj;
  Transform& t = placed->GetTransform();
  t.SetParent(parent, true);
  if (isRest) ResetPlacement(t);
  return &t;
}

// ---- events ----

void UtilitySceneObjects::RegisterBtn(engine::Button* btn, std::function<void()> ac) {
  if (!btn) return LogMissing("RegisterBtn", "button");
  // Clearing first makes a new registration replace the earlier one, so repeated calls do not pile
  // up callbacks. The other Register functions do the same; AddEventTriggerFun does not.
  btn->onClick.RemoveAllListeners();
  btn->onClick.AddListener(Calling(std::move(ac)));
}

void UtilitySceneObjects::RegisterToggle(engine::Toggle* toggle, std::function<void(bool)> ac) {
  if (!toggle) return LogMissing("RegisterToggle", "toggle");
  toggle->onValueChanged.RemoveAllListeners();
  toggle->onValueChanged.AddListener(Calling(std::move(ac)));
}

void UtilitySceneObjects::RegisterInputFieldSubmitEvent(engine::UIEvent<const std::string&>* submitEvent,
                                                        std::function<void(const std::string&)> ac) {
  if (!submitEvent) return LogMissing("RegisterInputFieldSubmitEvent", "event");
  submitEvent->RemoveAllListeners();
  submitEvent->AddListener(Calling(std::move(ac)));
}

void UtilitySceneObjects::RegisterInputFieldOnValueChangedEvent(engine::UIEvent<const std::string&>* onValueChanged,
                                                                std::function<void(const std::string&)> ac) {
  if (!onValueChanged) return LogMissing("RegisterInputFieldOnValueChangedEvent", "event");
  onValueChanged->RemoveAllListeners();
  onValueChanged->AddListener(Calling(std::move(ac)));
}

void UtilitySceneObjects::RegisterSlider(engine::Slider* slider, std::function<void(float)> ac) {
  if (!slider) return LogMissing("RegisterSlider", "slider");
  slider->onValueChanged.RemoveAllListeners();
  slider->onValueChanged.AddListener(Calling(std::move(ac)));
}

void UtilitySceneObjects::AddEventTriggerFun(engine::EventTrigger* trigger, int eventTriggerType,
                                             std::function<void(engine::BaseEventData&)> ac) {
  if (!trigger) return LogMissing("AddEventTriggerFun", "event trigger");
  // The number is checked before the cast, so no entry carries an undefined kind: -1 is refused,
  // and so is anything above Cancel.
  if (eventTriggerType < 0 || eventTriggerType > static_cast<int>(engine::EventTriggerType::Cancel)) {
    engine::Debug::LogError("UtilityScript.AddEventTriggerFun: " + std::to_string(eventTriggerType) +
                            " is not an event kind (0 to 16); no entry was added");
    return;
  }
  engine::EventTrigger::Entry entry;
  entry.eventID = static_cast<engine::EventTriggerType>(eventTriggerType);
  entry.callback.AddListener(Calling(std::move(ac)));
  // Entries are appended, even for a kind that already has one, so registering the same callback
  // twice leaves two entries.
  trigger->triggers.push_back(std::move(entry));
}

// ---- conversions ----

engine::Color UtilitySceneObjects::StrToColor(const std::string& hexColorStrng, float alpha) {
  // A missing '#' is added, so "FF8000" and "#FF8000" give the same colour. With a '#' further in,
  // the text stays as it is and is rejected by the parser.
  const std::string text = hexColorStrng.find('#') == std::string::npos ? "#" + hexColorStrng : hexColorStrng;
  engine::Color color = engine::Color::Black();
  if (!ParseHtmlColor(text, color)) {
    engine::Debug::LogWarning("UtilityScript.StrToColor: \"" + hexColorStrng +
                              "\" is not an HTML colour; black is used");
    color = engine::Color::Black();
  }
  // The argument replaces any alpha in the text: "#FF000080" with alpha 1 gives opaque red. It
  // also applies to the black used for a rejected text.
  color.a = alpha;
  return color;
}

void UtilitySceneObjects::ScreenToRectPos(RectTransform* parentRect, Vector2 screenPos, const engine::Camera* uicamera,
                                          Vector2& desPos) {
  if (!parentRect) return LogMissing("ScreenToRectPos", "rectangle transform");
  // The result goes to a local first, so `desPos` keeps the caller's value when the conversion
  // fails. Callers should set it beforehand.
  Vector2 local;
  if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*parentRect, screenPos, uicamera, local))
    desPos = local;
}

void UtilitySceneObjects::ImmediateReBuildUI(RectTransform* uiRect) {
  if (!uiRect) return LogMissing("ImmediateReBuildUI", "rectangle transform");
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*uiRect);
}

// ---- skeletons ----

Transform* UtilitySceneObjects::GetBoneTransform(std::string_view name, Transform* parent) {
  // A depth-first search in which the first match wins. With children A and Hand, and another Hand
  // below A, the one below A is returned, since A's whole branch is searched before its sibling. A
  // null parent gives null without a log entry.
  if (!parent) return nullptr;
  if (parent->GetGameObject().Name() == name) return parent;
  for (Transform* child : parent->Children())
    if (Transform* found = GetBoneTransform(name, child)) return found;  // the child itself first
  return nullptr;
}

void UtilitySceneObjects::UpdateBones(engine::SkinnedMeshRenderer* skinneRenderer, Transform* bonesRoot) {
  if (!skinneRenderer) return LogMissing("UpdateBones", "skinned renderer");
  if (!bonesRoot) return LogMissing("UpdateBones", "bones root");
  // Bones are matched by name alone. An empty handle or a name not found under the new root gives
  // null, and a slot that has become null has no name left to match in a later call.
  auto retarget = [bonesRoot](const engine::Handle<Transform>& old) -> Transform* {
    const Transform* bone = old.Get();
    return bone ? GetBoneTransform(bone->GetGameObject().Name(), bonesRoot) : nullptr;
  };
  skinneRenderer->rootBone = retarget(skinneRenderer->rootBone);
  std::vector<engine::Handle<Transform>> bones;
  bones.reserve(skinneRenderer->bones.size());
  // Each old bone yields exactly one entry, null included, because mesh weights refer to bones by
  // index. If only Hip exists in the new skeleton, {Hip, Tail} becomes {new Hip, null}; dropping
  // the null would shift the bones after it.
  for (const auto& old : skinneRenderer->bones) bones.emplace_back(retarget(old));
  skinneRenderer->bones = std::move(bones);
}

}  // namespace Common
