// A canvas group fades and locks the interface below its object at once:
//   alpha multiplies the render alpha of every graphic below it (groups multiply down the
//     hierarchy; a group that ignores its parent groups starts the product again);
//   interactable false makes every control below it non-interactable;
//   blocksRaycasts false lets the pointer pass through every graphic below it.
// Changes apply at once (no mesh is rebuilt; alpha is applied when drawing).
// Thread rules: main thread only.
#pragma once

#include "engine/ui/RaycastFilter.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Transform;

class CanvasGroup : public UIBehaviour, public ICanvasRaycastFilter {
 public:
  float Alpha() const { return alpha_; }
  void SetAlpha(float alpha);  // clamped to 0..1
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool on);
  bool BlocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool on);
  bool IgnoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool on);

  bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const override { return blocksRaycasts_; }

  // The product of the alphas of the active groups at or above `t`.
  static float GroupAlpha(const Transform& t);
  // False when an active group at or above `t` is not interactable.
  static bool GroupsAllowInteraction(const Transform& t);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Changed();
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace engine
