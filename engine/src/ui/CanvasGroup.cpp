/*
 * Lets a group fade a subtree or switch off its input. Alpha and interaction are worked out on
 * request by walking up the parents, while changes to the flags are announced to the subtree.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {

// Sends no message, as GroupAlpha reads the value anew at each call.
void CanvasGroup::SetAlpha(float alpha) { alpha_ = std::clamp(alpha, 0.0f, 1.0f); }

void CanvasGroup::SetInteractable(bool on) {
  if (on == interactable_) return;
  interactable_ = on;
  Changed();
}

void CanvasGroup::SetBlocksRaycasts(bool on) {
  if (on == blocksRaycasts_) return;
  blocksRaycasts_ = on;
  Changed();
}

void CanvasGroup::SetIgnoreParentGroups(bool on) {
  if (on == ignoreParentGroups_) return;
  ignoreParentGroups_ = on;
  Changed();
}

void CanvasGroup::Changed() {
  // The walks below skip inactive groups, so their changes affect nobody until OnEnable announces
  // them.
  if (IsActive()) UIBehaviour::SendToSubtree(GetGameObject(), &UIBehaviour::OnCanvasGroupChanged);
}

void CanvasGroup::OnEnable() { UIBehaviour::SendToSubtree(GetGameObject(), &UIBehaviour::OnCanvasGroupChanged); }
void CanvasGroup::OnDisable() { UIBehaviour::SendToSubtree(GetGameObject(), &UIBehaviour::OnCanvasGroupChanged); }

float CanvasGroup::GroupAlpha(const Transform& start) {
  float alpha = 1.0f;
  for (const Transform* t = &start; t; t = t->Parent()) {
    for (CanvasGroup* g : t->GetGameObject().GetComponents<CanvasGroup>()) {
      if (!g->IsActive()) continue;
      alpha *= g->alpha_;
      // The group's own alpha still counts; everything above it doesn't. Two nested groups at 0.5
      // give 0.25, or 0.5 if the inner one ignores its parents.
      if (g->ignoreParentGroups_) return alpha;
    }
  }
  return alpha;
}

bool CanvasGroup::GroupsAllowInteraction(const Transform& start) {
  for (const Transform* t = &start; t; t = t->Parent()) {
    // Acted on after the inner loop, so another group on the same object can still forbid
    // interaction.
    bool stop = false;
    for (CanvasGroup* g : t->GetGameObject().GetComponents<CanvasGroup>()) {
      if (!g->IsActive()) continue;
      if (!g->interactable_) return false;
      if (g->ignoreParentGroups_) stop = true;
    }
    if (stop) return true;
  }
  return true;
}

}  // namespace engine
