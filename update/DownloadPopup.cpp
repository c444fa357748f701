/*
 * Fills the size prompt and binds its two buttons, looking each part up by its path below the
 * prompt. A missing size text is logged and the buttons are still bound; if either button is
 * missing, neither is bound.
 */
#include "update/DownloadPopup.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "util/UtilityScript.h"

namespace Tavrel {

void DownloadPopup::OnInit(const std::string& sizeStr, std::function<void()> ac) {
  using Common::UtilitySceneObjects;
  engine::Transform* self = &GetTransform();
  if (engine::Text* size = UtilitySceneObjects::GetComponent<engine::Text>("Bg/SizeTxt", self)) {
    size->SetText(sizeStr);
  } else {
    engine::Debug::LogError("scene contract: the size prompt has no \"Bg/SizeTxt\"");
  }
  engine::Button* confirm = UtilitySceneObjects::GetComponent<engine::Button>("Bg/ConfirmBtn", self);
  engine::Button* cancel = UtilitySceneObjects::GetComponent<engine::Button>("Bg/CancelBtn", self);
  if (!confirm || !cancel) {
    engine::Debug::LogError("scene contract: the size prompt has no \"Bg/ConfirmBtn\" or \"Bg/CancelBtn\"");
    return;
  }
  // A handle instead of a pointer, because the action may destroy the prompt; Get() is therefore
  // tested before hiding it.
  engine::Handle<engine::GameObject> prompt(&GetGameObject());
  UtilitySceneObjects::RegisterBtn(confirm, [ac = std::move(ac), prompt] {
    // From copies: what ac starts may bind the prompt again, which replaces this listener.
    const std::function<void()> run = ac;
    const engine::Handle<engine::GameObject> self = prompt;
    // Runs before the prompt is hidden, so a prompt shown again by the action is hidden afterwards
    // too.
    if (run) run();
    if (engine::GameObject* go = self.Get()) go->SetActive(false);
  });
  UtilitySceneObjects::RegisterBtn(cancel, [] { Common::UtilityScript::AppQuit(); });
}

}  // namespace Tavrel
