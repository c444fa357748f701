/*
 * Creates, activates, finds and destroys the objects of a scene. Ownership of an object lies in
 * the engine state's map, while scenes and callers hold plain pointers; an object in turn owns its
 * components. Creation attaches the transform first, because the hierarchy walks for activity and
 * lookup go through it. Changes of activity are detected here and handed to the engine state to
 * carry out.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "EngineImpl.h"

namespace engine {

namespace {
// Counting from 1 leaves 0 unused as an id, and the atomic increment keeps ids distinct across
// threads.
std::atomic<uint64_t> g_nextId{1};
std::atomic<uint64_t> g_destroyed{0};
}

Object::Object() : id_(g_nextId.fetch_add(1)), life_(std::make_shared<Object*>(this)) {}
// The life token expires here, as the count moves.
Object::~Object() { g_destroyed.fetch_add(1, std::memory_order_relaxed); }
const std::atomic<uint64_t>& Object::DestroyedCount() { return g_destroyed; }

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) { return CreateWithTransform(std::move(name), std::make_unique<Transform>()); }

GameObject* GameObject::CreateWithTransform(std::string name, std::unique_ptr<Transform> transform) {
  Engine::Impl& s = CurrentState();
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  // Taken before ownership moves into the map; the pointer returned to the caller does not own the
  // object.
  GameObject* go = owned.get();
  go->AttachTransform(std::move(transform));
  go->scene_ = s.TargetScene();
  go->scene_->roots_.Add(go);
  s.objects.emplace(go, std::move(owned));
  return go;
}

void GameObject::AttachTransform(std::unique_ptr<Transform> transform) {
  transform->gameObject_ = this;
  transform_ = transform.get();
  // Goes to the front, so the transform precedes components that are already attached.
  components_.insert(components_.begin(), std::move(transform));
}

// component must point to what owned holds, as it is still used after owned has moved into the
// list. isBehaviour must be true only for a real Behaviour, since the cast below is unchecked.
void GameObject::Attach(Component* component, std::unique_ptr<Component> owned, bool isBehaviour) {
  component->gameObject_ = this;
  components_.push_back(std::move(owned));
  if (!isBehaviour) return;
  auto* b = static_cast<Behaviour*>(component);
  Engine::Impl& s = CurrentState();
  // While the scene is being built nothing is activated here, even on an active object.
  if (ActiveInHierarchy() && !(scene_ && scene_->building_)) s.Activate(*b);
}

// One inactive ancestor is enough to make the whole branch below it inactive.
bool GameObject::ActiveInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->Parent()) {
    if (!t->GetGameObject().activeSelf_) return false;
  }
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  Engine::Impl& s = CurrentState();
  // Compared before and after the flag changes, because the flag alone may alter nothing: under an
  // inactive parent both values are false, and no hierarchy work runs.
  const bool was = ActiveInHierarchy();
  activeSelf_ = active;
  const bool now = ActiveInHierarchy();
  if (was == now) return;
  if (now) {
    s.ActivateHierarchy(*this);
  } else {
    // Deactivate from what is active now: mark inactive first so hooks see the new state.
    s.DeactivateHierarchy(*this);
  }
}

namespace {
// Depth first, parent before children. An inactive or dying object hides its whole subtree from
// the search.
GameObject* FindInHierarchy(Transform& t, std::string_view name) {
  GameObject& go = t.GetGameObject();
  if (!go.ActiveSelf() || go.IsDestroying()) return nullptr;
  if (go.Name() == name) return &go;
  for (Transform* child : t.Children()) {
    if (GameObject* found = FindInHierarchy(*child, name)) return found;
  }
  return nullptr;
}
}  // namespace

// A slash makes the text a path that starts at a root: "/World/Door" looks for a root "World",
// then for "Door" below it. A name without a slash matches at any depth.
GameObject* GameObject::Find(std::string_view nameOrPath) {
  Engine::Impl& s = CurrentState();
  const bool isPath = nameOrPath.find('/') != std::string_view::npos;
  std::string_view path = nameOrPath;
  if (isPath && path.front() == '/') path.remove_prefix(1);
  for (auto& scene : s.scenes) {
    if (!scene->loaded_ || scene->unloading_) continue;
    for (GameObject* root : scene->RootObjects()) {
      if (isPath) {
        const size_t slash = path.find('/');
        if (root->Name() != path.substr(0, slash) || !root->ActiveSelf()) continue;
        Transform* t = slash == std::string_view::npos ? &root->GetTransform() : root->GetTransform().Find(path.substr(slash + 1));
        // A miss or an inactive match does not end the search; a later root of the same name may
        // still fit.
        if (t && t->GetGameObject().ActiveInHierarchy()) return &t->GetGameObject();
      } else if (GameObject* found = FindInHierarchy(root->GetTransform(), nameOrPath)) {
        return found;
      }
    }
  }
  return nullptr;
}

void GameObject::Destroy(Object* object) {
  if (!object || object->IsDestroying()) return;
  if (dynamic_cast<Transform*>(object)) throw std::logic_error("a transform cannot be destroyed; destroy its object");
  // Set before queueing, so a second Destroy of the same object returns early and it is queued
  // once.
  object->destroying_ = true;
  CurrentState().destroyQueue.emplace_back(object);
}

void GameObject::DestroyImmediate(Object* object) {
  if (!object) return;
  // Must come before the component branch below, which a transform would also match.
  if (dynamic_cast<Transform*>(object)) throw std::logic_error("a transform cannot be destroyed; destroy its object");
  Engine::Impl& s = CurrentState();
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    s.DestroyNow(*go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    c->destroying_ = true;
    s.DestroyComponentNow(*c);
  }
}

}  // namespace engine
