/*
 * Calls a notification method on an object's UI components, or on those of its whole subtree,
 * parents before children. Each call is guarded, so one that throws is logged and the rest still
 * run.
 */
#include "engine/ui/UIBehaviour.h"

#include <vector>

#include "UiGuard.h"
#include "engine/GameObject.h"

namespace engine {

void UIBehaviour::Send(GameObject& object, Notification notification) {
  // A snapshot: a handler may add components to its object.
  std::vector<UIBehaviour*> targets;
  for (const auto& c : object.Components()) {
    if (c->IsDestroying()) continue;
    if (auto* ui = dynamic_cast<UIBehaviour*>(c.get())) targets.push_back(ui);
  }
  for (UIBehaviour* ui : targets) ui_detail::Guarded(*ui, "UI notification", [&] { (ui->*notification)(); });
}

void UIBehaviour::SendToSubtree(GameObject& object, Notification notification) {
  Send(object, notification);
  // Copied, since a handler may change the children while they are walked.
  const std::vector<Transform*> children = object.GetTransform().Children();
  for (Transform* child : children) SendToSubtree(child->GetGameObject(), notification);
}

}  // namespace engine
