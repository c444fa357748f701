// Sends one event to the handlers of an object: every active, enabled component of an active
// object that implements the handler interface, in component order. What a handler throws is
// logged as an exception and the next handler still runs. ExecuteHierarchy sends it to the
// first object, from the target up through its parents, that handles it.
//
//   ExecuteEvents::Execute(go, pointerData, &IPointerDownHandler::OnPointerDown);
// Thread rules: main thread only.
#pragma once

#include <exception>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace engine {

class ExecuteEvents {
 public:
  template <class Handler, class Data>
  static bool Execute(GameObject* target, std::type_identity_t<Data>& data, void (Handler::*fn)(Data&)) {
    if (!target) return false;
    std::vector<Handle<Component>> handlers;
    Collect<Handler>(*target, handlers);
    for (auto& h : handlers) {
      auto* handler = dynamic_cast<Handler*>(h.Get());
      if (!handler) continue;  // destroyed by an earlier handler
      try {
        (handler->*fn)(data);
      } catch (const std::exception& e) {
        Debug::LogException(e);
      } catch (...) {
        Debug::LogError("event handler of \"" + target->Name() + "\" failed: unknown failure");
      }
    }
    return !handlers.empty();
  }

  template <class Handler, class Data>
  static GameObject* ExecuteHierarchy(GameObject* root, std::type_identity_t<Data>& data, void (Handler::*fn)(Data&)) {
    for (GameObject* go = root; go; go = ParentOf(go)) {
      if (Execute<Handler, Data>(go, data, fn)) return go;
    }
    return nullptr;
  }

  // Whether the object has an active, enabled handler of this kind.
  template <class Handler>
  static bool CanHandleEvent(GameObject* go) {
    if (!go || !go->ActiveInHierarchy()) return false;
    for (const auto& c : go->Components())
      if (LiveHandler<Handler>(c.get())) return true;
    return false;
  }

  // The first object, from `root` up through its parents, that handles this kind of event.
  template <class Handler>
  static GameObject* GetEventHandler(GameObject* root) {
    for (GameObject* go = root; go; go = ParentOf(go))
      if (CanHandleEvent<Handler>(go)) return go;
    return nullptr;
  }

  // The component as a Handler when it is one that takes part: not being destroyed, and
  // active and enabled if it is a behaviour. Null otherwise.
  template <class Handler>
  static Handler* LiveHandler(Component* c) {
    auto* handler = c->IsDestroying() ? nullptr : dynamic_cast<Handler*>(c);
    if (!handler) return nullptr;
    auto* b = dynamic_cast<Behaviour*>(c);
    return !b || b->IsActiveAndEnabled() ? handler : nullptr;
  }

 private:
  static GameObject* ParentOf(GameObject* go) {
    Transform* p = go->GetTransform().Parent();
    return p ? &p->GetGameObject() : nullptr;
  }

  template <class Handler>
  static void Collect(GameObject& go, std::vector<Handle<Component>>& out) {
    if (!go.ActiveInHierarchy() || go.IsDestroying()) return;
    for (const auto& c : go.Components())
      if (LiveHandler<Handler>(c.get())) out.emplace_back(c.get());
  }
};

}  // namespace engine
