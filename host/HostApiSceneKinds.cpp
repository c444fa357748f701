/*
 * Builds one fixed table of component kinds on first use and answers lookups in it by managed
 * name, by index or by object. Kind turns a C++ type into a row of plain function pointers, so
 * callers can work on a type they know only at run time. IndexOf turns a name into a row number
 * that At accepts, while ManagedNameOf goes the other way and asks the rows in order which one an
 * object belongs to. The order of the rows therefore decides the name an object gets.
 */
#include "host/HostApiSceneKinds.h"

#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "engine/Camera.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/script/NativeMembers.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/video/VideoPlayer.h"
#include "device/HandleSDK.h"
#include "ui/ButtonExtend.h"
#include "ui/ButtonExtend2.h"
#include "ui/CanvasGroupNew.h"
#include "ui/CustomEFParent.h"
#include "ui/EFDelay.h"
#include "ui/EFRotate.h"
#include "ui/GradientUI.h"
#include "ui/GradientUI2.h"
#include "ui/GraphicExtend.h"
#include "ui/InputFieldEx.h"
#include "ui/OutlineExtend.h"
#include "ui/SliderExtend.h"
#include "ui/TextExtend.h"
#include "ui/ToggleExtend.h"
#include "ui/UIRoot.h"
#include "ui/UI_InterfaceExtend.h"
#include "ui/UiPerspFx.h"
#include "util/UtilitySceneObjects.h"

namespace Tavrel {

namespace {

using engine::Component;
using engine::GameObject;
using engine::Transform;

// Appends matches in pre-order: an object's own components first, then each child's whole subtree
// in child order. It only adds to `out`, so whatever the caller already has there stays.
template <class T>
void Collect(const GameObject& go, bool children, bool inactive, std::vector<Component*>& out) {
  // Stopping here drops the whole subtree. Nothing is missed for an inactive object, since nothing
  // below it is active in the hierarchy either; an object being destroyed is skipped even when
  // `inactive` is true.
  if (go.IsDestroying() || (!inactive && !go.ActiveInHierarchy())) return;
  for (T* t : go.GetComponents<T>()) out.push_back(t);
  if (!children) return;
  for (Transform* child : go.GetTransform().Children()) Collect<T>(child->GetGameObject(), true, inactive, out);
}

// A kind's row. Base kinds (a graphic, a behaviour) and the host's own service components
// (the band bridge, the interface root) can be found but not added.
template <class T, bool Addable = true>
SceneKind Kind(const char* managedName) {
  // None of the lambdas below captures anything, which is what lets them convert to the plain
  // function pointers of SceneKind. T is fixed by the instantiation instead.
  SceneKind kind;
  kind.managedName = managedName;
  kind.is = [](const engine::Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
  kind.get = [](const GameObject& go) -> Component* { return go.GetComponent<T>(); };
  kind.getInChildren = [](const GameObject& go, bool inactive) -> Component* { return go.GetComponentInChildren<T>(inactive); };
  // This has to be `if constexpr`: the AddComponent call must not be compiled for a type that
  // cannot be default constructed. Transform kinds are ruled out by type because an object has
  // exactly one transform, so their rows need no `false` argument.
  if constexpr (Addable && !std::is_base_of_v<Transform, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    kind.add = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
  } else {
    kind.add = nullptr;
  }
  kind.collect = &Collect<T>;
  // Only Addable is tested here, not whether `add` is set, so the transform rows also take the
  // first branch.
  if constexpr (Addable) {
    kind.utilityGet = [](std::string_view path, Transform* parent) -> Component* {
      return Common::UtilitySceneObjects::GetComponent<T>(path, parent);
    };
  } else {
    kind.utilityGet = [](std::string_view path, Transform* parent) -> Component* {
      // The plain lookup creates nothing: a path without an object and an object without the
      // component both give null.
      GameObject* go = Common::UtilitySceneObjects::GetSceneObject(path, parent);
      return go ? go->GetComponent<T>() : nullptr;
    };
  }
  kind.utilityGetAll = [](std::string_view path, Transform* parent) {
    std::vector<T*> found = Common::UtilitySceneObjects::GetComponentsInChildren<T>(path, parent);
    // A vector of T* does not convert to a vector of Component*, so the pointers are converted one
    // by one through the iterator range.
    return std::vector<Component*>(found.begin(), found.end());
  };
  return kind;
}

struct Table {
  std::vector<SceneKind> rows;
  // The keys are views into the managedName strings held by `rows`, so the rows must not be added
  // to, reordered or renamed once this is filled. Copying a Table would leave the copy's keys
  // pointing at the first one's strings.
  std::unordered_map<std::string_view, int> byName;
};

const Table& TheTable() {
  static const Table table = [] {
    Table t;
    // ManagedNameOf takes the first row that matches, so a derived kind must stand above its
    // bases. With Engine.Transform above Engine.RectTransform, for example, every rectangle would
    // be named a plain transform.
    t.rows = {
        // The project's own components, before the engine kinds they extend.
        Kind<ButtonExtend>("Tavrel.ButtonExtend"),
        Kind<ButtonExtend2>("Tavrel.ButtonExtend2"),
        Kind<SliderExtend>("Tavrel.SliderExtend"),
        Kind<ToggleExtend>("Tavrel.ToggleExtend"),
        Kind<InputFieldEx>("Tavrel.InputFieldEx"),
        Kind<TextExtend>("Tavrel.TextExtend"),
        Kind<CanvasGroupNew>("Tavrel.CanvasGroupNew"),
        Kind<GradientUI>("Tavrel.GradientUI"),
        Kind<GradientUI2>("Tavrel.GradientUI2"),
        Kind<UiPerspectiveFx>("Tavrel.UiPerspFx"),
        Kind<OutlineExtend>("Tavrel.OutlineExtend"),
        Kind<GraphicExtend>("Tavrel.GraphicExtend"),
        Kind<UI_InterfaceExtend>("Tavrel.UI_InterfaceExtend"),
        Kind<UIRoot, false>("Tavrel.UIRoot"),
        Kind<CustomEFParent>("Tavrel.CustomEFParent"),
        Kind<EFDelay>("Tavrel.EFDelay"),
        Kind<EFRotate>("Tavrel.EFRotate"),
        Kind<Common::HandleSDK, false>("Common.HandleSDK"),
        // The engine's.
        Kind<engine::RectTransform>("Engine.RectTransform"),
        Kind<engine::Transform>("Engine.Transform"),
        Kind<engine::Image>("Engine.Image"),
        Kind<engine::RawImage>("Engine.RawImage"),
        Kind<engine::Text>("Engine.Text"),
        Kind<engine::MaskableGraphic, false>("Engine.MaskableGraphic"),
        Kind<engine::Graphic, false>("Engine.Graphic"),
        Kind<engine::Button>("Engine.Button"),
        Kind<engine::Toggle>("Engine.Toggle"),
        Kind<engine::Slider>("Engine.Slider"),
        Kind<engine::InputField>("Engine.InputField"),
        Kind<engine::Dropdown>("Engine.Dropdown"),
        Kind<engine::Selectable>("Engine.Selectable"),
        Kind<engine::ToggleGroup>("Engine.ToggleGroup"),
        Kind<engine::ScrollRect>("Engine.ScrollRect"),
        Kind<engine::Canvas>("Engine.Canvas"),
        Kind<engine::CanvasScaler>("Engine.CanvasScaler"),
        Kind<engine::GraphicRaycaster>("Engine.GraphicRaycaster"),
        Kind<engine::CanvasGroup>("Engine.CanvasGroup"),
        Kind<engine::RectMask2D>("Engine.RectMask2D"),
        Kind<engine::LayoutElement>("Engine.LayoutElement"),
        Kind<engine::ContentSizeFitter>("Engine.ContentSizeFitter"),
        Kind<engine::Outline>("Engine.Outline"),
        Kind<engine::Shadow>("Engine.Shadow"),
        Kind<engine::BaseMeshEffect, false>("Engine.BaseMeshEffect"),
        Kind<engine::EventTrigger>("Engine.EventTrigger"),
        Kind<engine::EventSystem>("Engine.EventSystem"),
        Kind<engine::CanvasRenderer>("Engine.CanvasRenderer"),
        Kind<engine::Camera>("Engine.Camera"),
        Kind<engine::Light>("Engine.Light"),
        Kind<engine::Animator>("Engine.Animator"),
        Kind<engine::SkinnedMeshRenderer>("Engine.SkinnedMeshRenderer"),
        Kind<engine::VideoPlayer>("Engine.VideoPlayer"),
        Kind<engine::UIBehaviour, false>("Engine.UIBehaviour"),
        Kind<engine::Behaviour, false>("Engine.Behaviour"),
        Kind<engine::Component>("Engine.Component"),
    };
    // Runs after the rows are complete, because the keys point into them. Returning `t` keeps them
    // valid, since moving a vector hands over its buffer and leaves the elements in place. For a
    // repeated name emplace would keep the first row.
    for (size_t i = 0; i < t.rows.size(); ++i) t.byName.emplace(t.rows[i].managedName, static_cast<int>(i));
    return t;
  }();
  return table;
}

}  // namespace

const std::vector<SceneKind>& SceneKinds::All() { return TheTable().rows; }

int SceneKinds::IndexOf(std::string_view managedName) {
  const auto& byName = TheTable().byName;
  const auto it = byName.find(managedName);
  return it == byName.end() ? -1 : it->second;
}

// The -1 that IndexOf gives for an unknown name is refused here, so a caller may pass its result
// straight on and get the exception.
const SceneKind& SceneKinds::At(int index) {
  const auto& rows = TheTable().rows;
  if (index < 0 || static_cast<size_t>(index) >= rows.size()) {
    throw engine::MemberFailure("System.ArgumentException", "no component kind " + std::to_string(index) + " in the host's kind table");
  }
  return rows[static_cast<size_t>(index)];
}

// The answer depends only on the object's dynamic type and the fixed table, so it is worked out
// once per type and remembered. A video display, which has no row, fails the Image, RawImage and
// Text rows and is named by the next match, Engine.MaskableGraphic.
std::string SceneKinds::ManagedNameOf(const engine::Object& object) {
  // The exact kind is found at once; a kind without a row of its own by its nearest row.
  static std::unordered_map<std::type_index, int> exact;
  // For a polymorphic object typeid gives the dynamic type, not engine::Object.
  const std::type_index type(typeid(object));
  const auto& rows = TheTable().rows;
  auto it = exact.find(type);
  if (it == exact.end()) {
    int found = -1;
    for (size_t i = 0; i < rows.size() && found < 0; ++i)
      if (rows[i].is(object)) found = static_cast<int>(i);
    // A miss is stored too, as -1, so a type that belongs to no row is not scanned for again.
    it = exact.emplace(type, found).first;
  }
  return it->second < 0 ? std::string() : rows[static_cast<size_t>(it->second)].managedName;
}

}  // namespace Tavrel
