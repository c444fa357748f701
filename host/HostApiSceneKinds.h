// The component kinds the game layer reaches by type (GameObject.GetComponent<T>,
// UtilityScript.GetComponent<T>...): one row a kind, pairing its managed class
// ("Engine.Image") with its engine type, and the operations a member needs of it. Managed code
// names a kind by its class; the host names the managed class of any object's kind from here,
// so a reference is wrapped as what it is (SceneRefs::SetKindNamer).
// Thread rules: main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace Tavrel {

struct SceneKind {
  std::string managedName;  // "Engine.Image"
  // Whether `object` is of this kind (or derives from it).
  bool (*is)(const engine::Object& object);
  // The object's first component of this kind (its transform for a transform kind), or null.
  engine::Component* (*get)(const engine::GameObject& go);
  // A new component of this kind on the object; null for a kind that cannot be added (a
  // transform, an abstract kind).
  engine::Component* (*add)(engine::GameObject& go);
  // The first component of this kind on the object or below it, depth first (on active
  // objects only unless `inactive`), or null.
  engine::Component* (*getInChildren)(const engine::GameObject& go, bool inactive);
  // Every component of this kind on the object and, with `children`, below it (active objects
  // only unless `inactive`), in hierarchy order.
  void (*collect)(const engine::GameObject& go, bool children, bool inactive, std::vector<engine::Component*>& out);
  // UtilityScript.GetComponent (adding a missing one where `add` could) and
  // GetComponentsInChildren of this kind.
  engine::Component* (*utilityGet)(std::string_view path, engine::Transform* parent);
  std::vector<engine::Component*> (*utilityGetAll)(std::string_view path, engine::Transform* parent);
};

class SceneKinds {
 public:
  // Every kind, a derived kind before the kinds it derives from.
  static const std::vector<SceneKind>& All();
  // The row of a managed class name, -1 when the engine carries no such kind.
  static int IndexOf(std::string_view managedName);
  // The row at `index`; throws MemberFailure (System.ArgumentException) for an unknown one.
  static const SceneKind& At(int index);
  // The managed class of the object's kind: the first row it belongs to; empty for none.
  static std::string ManagedNameOf(const engine::Object& object);
};

}  // namespace Tavrel
