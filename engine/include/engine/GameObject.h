// Scene objects: a name, an active switch, a transform and the components they own.
// Thread rules: main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
 public:
  ~GameObject() override;

  // Creates an object in the scene being built, or else the active scene.
  static GameObject* Create(std::string name);
  // The same with a transform of a derived kind (for example a rectangle transform).
  template <class TTransform>
  static GameObject* CreateWith(std::string name);

  // The first active object with this name in the loaded scenes; a name with "/" is a path
  // from a root object ("Canvas/Panel/Text"). Null when there is none.
  static GameObject* Find(std::string_view nameOrPath);

  // Marks an object (with its children) or a component for destruction at the end of the
  // frame's late pass. Destroying twice is harmless.
  static void Destroy(Object* object);
  // Destroys at once; for the engine's own teardown and for tests.
  static void DestroyImmediate(Object* object);

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Transform& GetTransform() const { return *transform_; }
  Scene* GetScene() const { return scene_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Searches this object and then its children, depth first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class Engine;
  friend class Transform;
  friend class Scene;
  explicit GameObject(std::string name);
  void AttachTransform(std::unique_ptr<Transform> transform);
  void Attach(Component* component, std::unique_ptr<Component> owned, bool isBehaviour);
  static GameObject* CreateWithTransform(std::string name, std::unique_ptr<Transform> transform);

  std::string name_;
  bool activeSelf_ = true;
  Scene* scene_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

// ---- templates -------------------------------------------------------------------------

template <class TTransform>
GameObject* GameObject::CreateWith(std::string name) {
  static_assert(std::is_base_of_v<Transform, TTransform>);
  return CreateWithTransform(std::move(name), std::make_unique<TTransform>());
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a component type");
  static_assert(!std::is_base_of_v<Transform, T>, "an object has exactly one transform");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    Behaviour* b = raw;
    b->order_ = detail::ExecutionOrderOf<T>();
    b->hooks_ = detail::HookMaskOf<T>();
  }
  Attach(raw, std::move(owned), std::is_base_of_v<Behaviour, T>);
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (c->IsDestroying()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (c->IsDestroying()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !ActiveInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->Children()) {
    if (T* t = child->GetGameObject().template GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace engine
