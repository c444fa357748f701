// Copies of scene objects, for the helpers that place copies (UtilityScript's InitstanceObj and
// the Setparent operations). A copy holds the object and everything below it: names, active
// switches, enabled switches, transforms (rectangle transforms with anchors, pivot, size and
// position) and the components, each through the copier registered for its exact kind. The
// engine's interface components, cameras and lights have copiers here; other kinds register
// theirs with Register. A component of a kind without a copier is left out of the copy, with a
// warning naming it and its object. References between copied objects (a control's target
// graphic, a slider's fill and handle, a toggle's checkmark and group, an input field's text
// and placeholder, a scroll view's content and viewport, a canvas's camera) point to the
// copies; references to objects outside stay. Events keep their persistent listeners, not the
// ones added at run time. The caret objects an input field makes for itself are not copied.
// The copy is built inactive and then switched like the original, so its hooks run once,
// with every value in place.
// Thread rules: main thread only.
#pragma once

#include <functional>
#include <typeindex>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Object.h"

namespace Common {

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
    engine::Handle<T> Of(const engine::Handle<T>& original) const {
      return engine::Handle<T>(Of(original.Get()));
    }
    void Add(const engine::Object* original, engine::Object* copy) { copies_[original] = copy; }

   private:
    std::unordered_map<const engine::Object*, engine::Object*> copies_;
  };

  // Registers how components of kind T are copied: `copy` takes the settings over (on the new
  // component of the copy), `link` then points its references at the copies.
  template <class T>
  static void Register(std::function<void(const T&, T&)> copy,
                       std::function<void(const T&, T&, const Map&)> link = {}) {
    Kinds()[typeid(T)] = MakeKind<T>(std::move(copy), std::move(link));
  }

  // A copy of `original` at the root of the scene being built (or the active scene). With
  // `rootAsRect`, the copy's own object has a rectangle transform even where the original has
  // a plain one (its pose kept).
  static engine::GameObject* Copy(const engine::GameObject& original, bool rootAsRect = false);

 private:
  struct Kind {
    std::function<engine::Component*(engine::GameObject&)> make;
    std::function<void(const engine::Component&, engine::Component&)> copy;
    std::function<void(const engine::Component&, engine::Component&, const Map&)> link;
  };
  template <class T>
  static Kind MakeKind(std::function<void(const T&, T&)> copy, std::function<void(const T&, T&, const Map&)> link) {
    return Kind{[](engine::GameObject& go) -> engine::Component* { return go.AddComponent<T>(); },
                [copy](const engine::Component& o, engine::Component& c) {
                  if (copy) copy(static_cast<const T&>(o), static_cast<T&>(c));
                },
                [link](const engine::Component& o, engine::Component& c, const Map& m) {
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

}  // namespace Common
