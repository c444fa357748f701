// Copies of scene objects, for whatever places copies (the helpers' InitstanceObj and Setparent
// operations, the input field's display copy). A copy holds the object and everything below it: names, active
// switches, enabled switches, transforms (rectangle transforms with anchors, pivot, size and
// position) and the components, each through the copier registered for its exact kind. The
// engine's interface components, animators, cameras, lights and skinned renderers' bindings have copiers here; other kinds register
// theirs with Register. A component of a kind without a copier is left out of the copy, with a
// warning naming it and its object. References between copied objects (a control's target
// graphic, a slider's fill and handle, a toggle's checkmark and group, a dropdown's template, caption and item parts, an input field's text
// and placeholder, a scroll view's content and viewport, a canvas's camera) point to the
// copies; references to objects outside stay. Events keep their persistent listeners, not the
// ones added at run time. The caret objects an input field makes for itself are not copied.
// The copy is built inactive and then switched like the original, so its hooks run once,
// with every value in place.
// Thread rules: main thread only.
#pragma once

#include <functional>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Object.h"

namespace engine {

class Graphic;
class Shadow;

class SceneObjectCopy {
 public:
  // Originals to copies while a copy is being made.
  class Map {
   public:
    // The copy of `original`, or `original` itself when it is outside the copied objects.
    template <class T>
    T* Of(T* original) const {
      const auto it = copies_.find(original);
      return it == copies_.end() ? original : static_cast<T*>(it->second);
    }
    template <class T>
    Handle<T> Of(const Handle<T>& original) const {
      return Handle<T>(Of(original.Get()));
    }
    void Add(const Object* original, Object* copy) { copies_[original] = copy; }

   private:
    std::unordered_map<const Object*, Object*> copies_;
  };

  // Registers how components of kind T are copied: `copy` takes the settings over (on the new
  // component of the copy), `link` then points its references at the copies.
  template <class T>
  static void Register(std::function<void(const T&, T&)> copy,
                       std::function<void(const T&, T&, const Map&)> link = {}) {
    Kinds()[typeid(T)] = MakeKind<T>(std::move(copy), std::move(link));
  }

  // Registers kind T, derived from Base: copied as a Base is (its settings and references),
  // then by `copy` and `link` for what T adds. Base must have a copier by then.
  template <class T, class Base>
  static void RegisterDerived(std::function<void(const T&, T&)> copy = {},
                              std::function<void(const T&, T&, const Map&)> link = {}) {
    static_assert(std::is_base_of_v<Base, T>);
    AddBuiltIns();
    const Kind base = Kinds().at(typeid(Base));
    Kind own = MakeKind<T>(std::move(copy), std::move(link));
    Kinds()[typeid(T)] = Kind{own.make,
                              [base, own](const Component& o, Component& c) {
                                base.copy(o, c);
                                own.copy(o, c);
                              },
                              [base, own](const Component& o, Component& c, const Map& m) {
                                if (base.link) base.link(o, c, m);
                                own.link(o, c, m);
                              }};
  }

  // A copy of `original` at the root of the scene being built (or the active scene). With
  // `rootAsRect`, the copy's own object has a rectangle transform even where the original has
  // a plain one (its pose kept).
  static GameObject* Copy(const GameObject& original, bool rootAsRect = false);

  // The settings every graphic has (colour, pointer target, masking), for kinds of graphic.
  static void CopyGraphicSettings(const Graphic& original, Graphic& copy);
  // The settings of a shadow or outline effect, for the copiers of kinds built on them.
  static void CopyShadowSettings(const Shadow& original, Shadow& copy);
  // The local pose of a transform: for rectangle transforms to rectangle transforms the
  // anchors, pivot, size and anchored position, otherwise the local position; then the local
  // rotation and scale.
  static void CopyPose(const Transform& original, Transform& copy);

 private:
  struct Kind {
    std::function<Component*(GameObject&)> make;
    std::function<void(const Component&, Component&)> copy;
    std::function<void(const Component&, Component&, const Map&)> link;
  };
  template <class T>
  static Kind MakeKind(std::function<void(const T&, T&)> copy, std::function<void(const T&, T&, const Map&)> link) {
    return Kind{[](GameObject& go) -> Component* { return go.AddComponent<T>(); },
                [copy](const Component& o, Component& c) {
                  if (copy) copy(static_cast<const T&>(o), static_cast<T&>(c));
                },
                [link](const Component& o, Component& c, const Map& m) {
                  if (link) link(static_cast<const T&>(o), static_cast<T&>(c), m);
                }};
  }
  // The engine's own kinds, unless a copier was registered for one already.
  template <class T>
  static void BuiltIn(std::function<void(const T&, T&)> copy, std::function<void(const T&, T&, const Map&)> link = {}) {
    Kinds().try_emplace(typeid(T), MakeKind<T>(std::move(copy), std::move(link)));
  }
  static void AddBuiltIns();
  static std::unordered_map<std::type_index, Kind>& Kinds();
};

}  // namespace engine
