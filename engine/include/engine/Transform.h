// Position, rotation and scale of a scene object, and the object hierarchy.
// Thread rules: main thread only.
#pragma once

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Transform : public Component {
 public:
  Transform() = default;

  Transform* Parent() const { return parent_; }
  // Re-parents this object; with worldPositionStays the world pose is kept.
  // A null parent makes it a root object of its scene. Parenting under a descendant is refused.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& Children() const { return children_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  Transform* Root();
  bool IsChildOf(const Transform* ancestor) const;

  // A descendant by path of names ("a/b/c"), inactive objects included; null when missing.
  Transform* Find(std::string_view path) const;

  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p);
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q);
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(Quaternion::Euler(deg)); }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);

  Vector3 Position() const;
  void SetPosition(Vector3 p);
  Quaternion Rotation() const;
  void SetRotation(Quaternion q);
  Vector3 LossyScale() const;

  // Maps a point from this object's local space to world space and back.
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;

  // Set whenever this transform or an ancestor moved; cleared by whoever consumes it.
  bool HasChanged() const { return changed_; }
  void SetHasChanged(bool changed) { changed_ = changed; }

 protected:
  // Derived transforms (rectangles) hear of hierarchy and pose changes here.
  virtual void OnTransformChanged() {}
  virtual void OnParentChanged() {}

 private:
  friend class GameObject;
  friend class Engine;
  void MarkChanged();
  void DetachFromParent();
  // Position, rotation and scale in the world, composed from the root down in one walk (the
  // same operations, in the same order, as composing them level by level).
  struct WorldPose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  WorldPose World() const;

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_ = Vector3::One();
  bool changed_ = false;
};

}  // namespace engine
