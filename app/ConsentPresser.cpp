#include "ConsentPresser.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Button.h"

namespace Tavrel {

namespace {

// The buttons a user presses to go on: the consent screen's agree buttons (the popup with the
// links first), and the size prompt's confirm button.
struct Target {
  const char* screen;
  const char* path;
};
constexpr Target kTargets[] = {{"AgreeMentPanel", "Popup2/AgreeBtn"}, {"AgreeMentPanel", "Popup1/AgreeBtn"}, {"DownloadPopup", "Bg/ConfirmBtn"}};

}  // namespace

void ConsentPresser::OnInput() {
  engine::InputSource& input = engine::UISystem::Get().Input();
  if (pressed_) {
    input.ReleaseMouse(0);
    pressed_ = false;
    wait_ = kSettleFrames;
    return;
  }
  if (wait_ > 0) {
    --wait_;
    return;
  }
  for (const Target& target : kTargets) {
    engine::GameObject* screen = engine::GameObject::Find(target.screen);
    if (!screen) continue;
    engine::Transform* t = screen->GetTransform().Find(target.path);
    auto* rect = t ? dynamic_cast<engine::RectTransform*>(t) : nullptr;
    if (!rect || !rect->GetGameObject().ActiveInHierarchy()) continue;
    auto* button = rect->GetGameObject().GetComponent<engine::Button>();
    if (!button || !button->IsInteractable()) continue;
    // Screen-space canvases are laid out in screen pixels: the corners are screen points.
    const auto corners = rect->GetWorldCorners();
    const engine::Vector2 middle{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    input.MoveMouse(middle);
    input.PressMouse(0);
    pressed_ = true;
    ++presses_;
 engine::Debug::Log(std::string("runner: pressed ") + target.screen + "/" + target.path + " at (" + std::to_string(static_cast<int>(middle.x)) + ", " +
                       std::to_string(static_cast<int>(middle.y)) + ")");
    return;
  }
}

}  // namespace Tavrel
