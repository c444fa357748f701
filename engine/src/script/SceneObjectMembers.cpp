/*
 * Gives managed scene-object classes their native functions and lists them in one table, where
 * each entry ties a function to its managed class, method and parameter names. The functions are
 * thin: they take typed engine pointers, do not test them for null before calling through them,
 * and leave the work to GameObject, Component and SceneRefs. The liveness check is the exception,
 * as it takes the bare reference number.
 */
#include "SceneObjectMembers.h"

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/script/SceneRefs.h"

namespace engine {

namespace {

// Takes the number and not an Object pointer because it has to answer false for a destroyed or
// unknown reference, where SceneRefs::Resolve would throw.
bool Alive(int64_t id) { return SceneRefs::Alive(id); }
// Where the count of destroyed objects lives, for the managed side to read it in place.
static_assert(std::atomic<uint64_t>::is_always_lock_free && sizeof(std::atomic<uint64_t>) == sizeof(int64_t), "read as a plain long");
// Returns an address, not the count. The assertion above makes sure the atomic has the size of a
// long and needs no lock, so a plain read at that address works.
int64_t DestroyedCell() { return reinterpret_cast<int64_t>(&Object::DestroyedCount()); }
// Registered for any thread in the table below, since the question is only useful if other threads
// can ask it too.
bool OnMainThread() { return detail::OnScriptMainThread(); }

// A component's name is its object's, as the layer expects of every scene object.
std::string Name(Object* object) {
  if (auto* go = dynamic_cast<GameObject*>(object)) return go->Name();
  if (auto* c = dynamic_cast<Component*>(object)) return c->ObjectName();
  return {};
}
void SetName(Object* object, const std::string& name) {
  // Renaming through a component renames the object it sits on, and so changes the name seen by
  // its other components. An object of neither kind is left alone without an error.
  if (auto* go = dynamic_cast<GameObject*>(object)) return go->SetName(name);
  if (auto* c = dynamic_cast<Component*>(object)) return c->GetGameObject().SetName(name);
}
// The object is still there when this returns; destruction takes place at the end of the frame.
void Destroy(Object* object) { GameObject::Destroy(object); }
// The managed class of the object's kind, so the managed side wraps it as that kind.
std::string KindName(Object* object) { return SceneRefs::ManagedKindName(*object); }

GameObject* Create(const std::string& name) { return GameObject::Create(name); }
// Gives null when nothing matches, and SceneRefs::Export turns null into reference 0.
GameObject* Find(const std::string& nameOrPath) { return GameObject::Find(nameOrPath); }
Transform* ObjectTransform(GameObject* go) { return &go->GetTransform(); }
bool ActiveSelf(GameObject* go) { return go->ActiveSelf(); }
bool ActiveInHierarchy(GameObject* go) { return go->ActiveInHierarchy(); }
void SetActive(GameObject* go, bool active) { go->SetActive(active); }

GameObject* ComponentObject(Component* c) { return &c->GetGameObject(); }
Transform* ComponentTransform(Component* c) { return &c->GetTransform(); }

}  // namespace

const std::vector<NativeMember>& SceneObjectMembers() {
  // Built once, on the first call, and shared by later callers. The last text of an entry names
  // the managed parameters in the function's order, such as "obj, name" for the two of SetName,
  // and is empty when there are none.
  static const std::vector<NativeMember> table = {
      Member<&Alive>("Engine.Object", "NativeAlive", "id"),
      Member<&DestroyedCell>("Engine.Object", "NativeDestroyedCell", ""),
      Member<&OnMainThread, MemberThreads::Any>("Engine.HostThread", "NativeIsMain", ""),
      Member<&Name>("Engine.Object", "NativeGetName", "obj"),
      Member<&SetName>("Engine.Object", "NativeSetName", "obj, name"),
      Member<&Destroy>("Engine.Object", "NativeDestroy", "obj"),
      Member<&KindName>("Engine.Object", "NativeKindName", "obj"),
      Member<&Create>("Engine.GameObject", "NativeCreate", "name"),
      Member<&Find>("Engine.GameObject", "NativeFind", "name"),
      Member<&ObjectTransform>("Engine.GameObject", "NativeTransform", "obj"),
      Member<&ActiveSelf>("Engine.GameObject", "NativeActiveSelf", "obj"),
      Member<&ActiveInHierarchy>("Engine.GameObject", "NativeActiveInHierarchy", "obj"),
      Member<&SetActive>("Engine.GameObject", "NativeSetActive", "obj, value"),
      Member<&ComponentObject>("Engine.Component", "NativeGameObject", "obj"),
      Member<&ComponentTransform>("Engine.Component", "NativeTransform", "obj"),
  };
  return table;
}

}  // namespace engine
