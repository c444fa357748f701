// The scene-object and interface-event helpers of UtilityScript: look up components by child
// path, create, copy, place and reset objects, bind the events of interface controls to
// actions, and convert colours and screen points for the interface. Stateless.
//
// A path is a child path below a parent ("Bg/ConfirmBtn"); the empty path is the parent
// itself. Lookups report absence by an empty result, never by an error. A missing parent,
// object or control is logged as an error where it makes the operation impossible, and the
// operation then does nothing (or gives an empty result).
// Thread rules: main thread only, with a running engine.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"

namespace engine {
class BaseEventData;
class Button;
class Camera;
class EventTrigger;
class Slider;
class Toggle;
}  // namespace engine

namespace Common {

class UtilitySceneObjects {
 public:
  UtilitySceneObjects() = delete;

  // ---- component and object lookup ----

  // The T of `parent` itself when `path` is "self" in any case, else of the child at `path`;
  // null when there is no such child. A T the object lacks is added (a rectangle transform
  // cannot be added to an object made with a plain one, nor an abstract kind: that is logged
  // and gives null).
  template <class T>
  static T* GetComponent(std::string_view path, engine::Transform* parent);
  // The object's T, added if missing; `ac` (if set) is called with it.
  template <class T>
  static T* GetOrAddComponent(engine::GameObject* obj, std::function<void(T*)> ac = {});
  // Every T on the child at `path` and below it on active objects, in hierarchy order.
  template <class T>
  static std::vector<T*> GetComponentsInChildren(std::string_view path, engine::Transform* parent);
  static engine::GameObject* GetSceneObject(std::string_view path, engine::Transform* parent);
  // The rectangle transforms on `parent` and below it (active objects) whose object is named
  // `key` exactly, in hierarchy order.
  static std::vector<engine::RectTransform*> GetSelectComponent(engine::Transform* parent, std::string_view key);

  // ---- creating and placing objects ----

  static engine::GameObject* NewSceneObj(const std::string& name);
  // An empty object under `parent` (if given) with a reset placement, named objName (or
  // "GameObject" when that is empty).
  static engine::GameObject* GetEmptyObj(const std::string& objName, engine::Transform* parent);
  // The same with a rectangle transform and a renderer record, anchored at (0, 0, 0).
  static engine::RectTransform* GetUIEmptyObj(const std::string& objName, engine::Transform* parent);
  // A copy of `obj` at the scene root (see SceneObjectCopy), reset with ReSetObj if isReset.
  static engine::GameObject* InitstanceObj(engine::GameObject* obj, bool isReset);
  // Local position 0, rotation identity, scale 1; a rectangle also stretched over its parent
  // (anchors 0..1, anchored position 0, size delta 0).
  static void ReSetObj(engine::GameObject* obj);
  // Places `rect` under `parent` (if given) keeping its world position; with isRest, anchored
  // position (0, 0), local position (0, 0, 0) and local scale (1, 1, 1).
  static void SetParent2D(engine::RectTransform* rect, engine::Transform* parent, bool isRest);
  // Places `obj` (or a copy of it, with a rectangle transform even when `obj` has a plain one)
  // under `parent` keeping its world position; with isRest, stretched over the parent. An
  // object itself (not a copy) made with a plain transform cannot take a rectangle one: that
  // is logged and gives null.
  static engine::RectTransform* Setparent2D(engine::GameObject* obj, engine::Transform* parent, bool isInstantiate,
                                            bool isRest);
  // Places `obj` (or a copy of it) under `parent` keeping its world position; with isRest,
  // the reset placement.
  static engine::Transform* Setparent3D(engine::GameObject* obj, engine::Transform* parent, bool isInstantiate,
                                        bool isRest);

  // ---- binding interface events: each removes the run-time listeners first ----

  static void RegisterBtn(engine::Button* btn, std::function<void()> ac);
  static void RegisterToggle(engine::Toggle* toggle, std::function<void(bool)> ac);
  static void RegisterInputFieldSubmitEvent(engine::UIEvent<const std::string&>* submitEvent,
                                            std::function<void(const std::string&)> ac);
  static void RegisterInputFieldOnValueChangedEvent(engine::UIEvent<const std::string&>* onValueChanged,
                                                    std::function<void(const std::string&)> ac);
  static void RegisterSlider(engine::Slider* slider, std::function<void(float)> ac);
  // Appends an entry for event kind `eventTriggerType` (0 pointer enter ... 16 cancel).
  static void AddEventTriggerFun(engine::EventTrigger* trigger, int eventTriggerType,
                                 std::function<void(engine::BaseEventData&)> ac);

  // ---- interface conversions ----

  // An HTML colour (#RGB, #RRGGBB, #RGBA, #RRGGBBAA; the "#" may be left out) with its alpha
  // replaced by `alpha`. A text that is no such colour is logged and reads as black.
  static engine::Color StrToColor(const std::string& hexColorStrng, float alpha);
  // The screen point in `parentRect`'s local space, seen through `uicamera` (null for an
  // overlay interface); desPos is left as it was when the rectangle is edge-on to the screen.
  static void ScreenToRectPos(engine::RectTransform* parentRect, engine::Vector2 screenPos,
                              const engine::Camera* uicamera, engine::Vector2& desPos);
  static void ImmediateReBuildUI(engine::RectTransform* uiRect);

  // ---- skeletons ----

  // Depth first: `parent` itself, then each child (the child when its name matches, else the
  // search below it); null when nothing matches.
  static engine::Transform* GetBoneTransform(std::string_view name, engine::Transform* parent);
  // Binds the renderer to the skeleton under `bonesRoot`: its root bone and each bone become
  // the transform of the same name found there (empty where none is), the bone order kept.
  // A bone that was already empty keeps an empty entry.
  static void UpdateBones(engine::SkinnedMeshRenderer* skinneRenderer, engine::Transform* bonesRoot);

 private:
  static engine::Transform* Resolve(std::string_view path, engine::Transform* parent, const char* operation);
  static void LogMissing(const char* operation, const char* what);
  static void LogPlainTransform(const char* operation, const engine::GameObject& go);
  static void LogCannotAdd(const char* operation, const engine::GameObject& go);
  template <class T>
  static void Collect(engine::GameObject& go, std::vector<T*>& out);
};

// ---- templates -------------------------------------------------------------------------

template <class T>
T* UtilitySceneObjects::GetComponent(std::string_view path, engine::Transform* parent) {
  engine::Transform* at = Resolve(path, parent, "GetComponent");
  if (!at) return nullptr;
  if constexpr (std::is_base_of_v<engine::Transform, T>) {
    T* t = dynamic_cast<T*>(at);
    if (!t) LogPlainTransform("GetComponent", at->GetGameObject());
    return t;
  } else {
    engine::GameObject& go = at->GetGameObject();
    if (T* t = go.GetComponent<T>()) return t;
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
      LogCannotAdd("GetComponent", go);
      return nullptr;
    } else {
      return go.AddComponent<T>();
    }
  }
}

template <class T>
T* UtilitySceneObjects::GetOrAddComponent(engine::GameObject* obj, std::function<void(T*)> ac) {
  if (!obj) {
    LogMissing("GetOrAddComponent", "an object");
    return nullptr;
  }
  T* t = GetComponent<T>("self", &obj->GetTransform());
  if (t && ac) ac(t);
  return t;
}

template <class T>
void UtilitySceneObjects::Collect(engine::GameObject& go, std::vector<T*>& out) {
  if (!go.ActiveInHierarchy() || go.IsDestroying()) return;
  for (T* t : go.GetComponents<T>()) out.push_back(t);
  for (engine::Transform* child : go.GetTransform().Children()) Collect(child->GetGameObject(), out);
}

template <class T>
std::vector<T*> UtilitySceneObjects::GetComponentsInChildren(std::string_view path, engine::Transform* parent) {
  std::vector<T*> out;
  if (engine::Transform* at = Resolve(path, parent, "GetComponentsInChildren")) Collect(at->GetGameObject(), out);
  return out;
}

}  // namespace Common
