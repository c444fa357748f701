/*
 * Keeps the tree of transforms and works out world poses from local ones. World() combines the
 * local poses up the parent chain at each call, and the world setters convert back through the
 * parent before they store a local value. Changes of the local pose, the parent or the sibling
 * order end in MarkChanged, which tells the whole subtree. A root takes its place from its scene's
 * root list, a child from its parent's children_, so moves in the tree have to keep the right one
 * of the two up to date.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "EngineImpl.h"
#include "engine/GameObject.h"

namespace engine {

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// A transform with neither parent nor scene, or one not found in its list, reports 0.
int Transform::SiblingIndex() const {
  const std::vector<Transform*>* list = nullptr;
  std::vector<Transform*> roots;
  if (parent_) {
    list = &parent_->children_;
  } else if (Scene* scene = GetGameObject().GetScene()) {
    for (GameObject* go : scene->roots_.Items()) roots.push_back(&go->GetTransform());
    list = &roots;
  }
  if (!list) return 0;
  auto it = std::find(list->begin(), list->end(), this);
  return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
  auto move = [&](auto& list, auto* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // The item is already out of the list, so the upper bound is its last place: index 9 among
    // four siblings becomes 3.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, item);
  };
  if (parent_) {
    move(parent_->children_, this);
  } else if (Scene* scene = GetGameObject().GetScene()) {
    scene->roots_.Move(&GetGameObject(), index);
  }
  MarkChanged();
}

// Relies on the clamping in SetSiblingIndex; the number only has to be larger than the count of
// siblings.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A transform counts as a child of itself, which is how SetParent refuses to make one its own
// parent. A null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

// Empty parts are skipped, so "/a//b" finds the same as "a/b", and an empty path returns this
// transform. There is no going back: with two children named "a", only the first is searched for
// "b".
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* child : current->children_) {
      if (!child->GetGameObject().IsDestroying() && child->GetGameObject().Name() == name) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  GameObject& go = GetGameObject();
  // Activity and world pose are read under the old parent; after the relinking below they would be
  // those of the new one.
  const bool wasActive = go.ActiveInHierarchy();
  const auto [worldPos, worldRot, worldScale] = World();

  Scene* oldScene = go.GetScene();
  if (parent_) {
    DetachFromParent();
  } else if (oldScene) {
    oldScene->roots_.Remove(&go);
  }
  parent_ = parent;
  Scene* newScene = parent ? parent->GetGameObject().GetScene() : oldScene;
  if (parent) {
    parent->children_.push_back(this);
  } else if (newScene) {
    newScene->roots_.Add(&go);
  }
  if (newScene != oldScene) {
    // The whole subtree moves to the parent's scene.
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      t->GetGameObject().scene_ = newScene;
      for (Transform* c : t->children_) stack.push_back(c);
    }
  }
  if (worldPositionStays) {
    // The local pose that keeps the world pose; MarkChanged below tells the subtree once.
    localPosition_ = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = parent ? parent->Rotation().Inverse() * worldRot : worldRot;
    // A world scale of 6 under a parent scale of 2 gives a local scale of 3; an axis the parent
    // scales by 0 gets 0 and not an infinity.
    const Vector3 parentScale = parent ? parent->LossyScale() : Vector3::One();
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localScale_ = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y), safeDiv(worldScale.z, parentScale.z)};
  }
  MarkChanged();
  OnParentChanged();
  // The hooks run last, when tree, scene and pose are all in place, and only if the activity
  // really changed.
  if (Engine* engine = Engine::CurrentOrNull()) {
    const bool nowActive = go.ActiveInHierarchy();
    if (wasActive && !nowActive) engine->State().DeactivateHierarchy(go);
    if (!wasActive && nowActive) engine->State().ActivateHierarchy(go);
  }
}

void Transform::MarkChanged() {
  changed_ = true;
  OnTransformChanged();
  for (Transform* c : children_) c->MarkChanged();
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  MarkChanged();
}

void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = q;
  MarkChanged();
}

void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  MarkChanged();
}

Transform::WorldPose Transform::World() const {
  if (!parent_) return {localPosition_, localRotation_, localScale_};
  const WorldPose p = parent_->World();
  // Scale, then rotate, then move: a local x of 3 under an unrotated parent at 10 with scale 2
  // lands at 2 * 3 + 10 = 16.
  return {p.rotation * Vector3::Scale(p.scale, localPosition_) + p.position, p.rotation * localRotation_, Vector3::Scale(p.scale, localScale_)};
}

Vector3 Transform::Position() const { return World().position; }

void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

Quaternion Transform::Rotation() const { return World().rotation; }

void Transform::SetRotation(Quaternion q) { SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * q : q); }

Vector3 Transform::LossyScale() const { return World().scale; }

Vector3 Transform::TransformPoint(Vector3 local) const {
  const WorldPose w = World();
  return w.rotation * Vector3::Scale(w.scale, local) + w.position;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  const WorldPose w = World();
  // TransformPoint undone in reverse order: for that parent, 16 - 10 = 6 and then 6 / 2 = 3.
  const Vector3 rel = w.rotation.Inverse() * (world - w.position);
  const Vector3 s = w.scale;
  auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {safeDiv(rel.x, s.x), safeDiv(rel.y, s.y), safeDiv(rel.z, s.z)};
}

}  // namespace engine
