// A dropdown as a scene would hold one, for the toolkit's tests and the image tests: a
// 300x60 box with its caption, and below it a template list of a viewport, a content and one
// 50-high item (a background, a checkmark on the left and a label).
#pragma once

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace tavrel::test {

struct DropdownParts {
  // Sizes the template's item and also spaces the points of ItemPoint, so clicks keep landing on
  // the items if it changes.
  static constexpr float kItemHeight = 50;

  engine::Dropdown* dropdown = nullptr;
  engine::Text* caption = nullptr;
  engine::RectTransform* templateRect = nullptr;

  // Canvas point of item `i` of the open list.
  engine::Vector2 ItemPoint(int i) const { return {position.x, position.y - 30 - 2 - kItemHeight * (static_cast<float>(i) + 0.5f)}; }
  // Centre of the box on the canvas. ItemPoint goes down from it by half the box (30), the gap (2)
  // and the items: for a box at y 0, item 1 is at -30 - 2 - 75 = -107. This holds only while the
  // list opens below the box.
  engine::Vector2 position;
};

// On an axis where the anchors are apart, `size` is added to the parent's size, so a negative
// value leaves a margin; where they coincide it is the size itself.
inline engine::RectTransform& Stretch(engine::GameObject* go, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                      engine::Vector2 pivot, engine::Vector2 position, engine::Vector2 size) {
  auto& rt = static_cast<engine::RectTransform&>(go->GetTransform());
  rt.SetAnchorMin(anchorMin);
  rt.SetAnchorMax(anchorMax);
  rt.SetPivot(pivot);
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(position);
  return rt;
}

inline DropdownParts MakeDropdown(UiScene& scene, engine::Vector2 position, const std::vector<std::string>& options,
                                  int fontSize = 24) {
  using namespace engine;
  DropdownParts p;
  p.position = position;
  GameObject* box = scene.Rect("Dropdown", nullptr, position, {300, 60});
  box->AddComponent<Image>()->SetColor({0.85f, 0.87f, 0.9f, 1});
  p.dropdown = box->AddComponent<Dropdown>();
  p.dropdown->colors.fadeDuration = 0;
  GameObject* label = scene.Rect("Label", box, {0, 0}, {0, 0});
  // 20 narrower than the box and shifted by 10: in the 300-wide box the caption spans 20 to 300.
  Stretch(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 0}, {-20, 0});
  p.caption = label->AddComponent<Text>();
  p.caption->SetFontSize(fontSize);
  p.caption->SetAlignment(TextAnchor::MiddleLeft);
  p.caption->SetColor({0.1f, 0.1f, 0.15f, 1});
  p.caption->SetRaycastTarget(false);
  p.dropdown->captionText = p.caption;

  GameObject* tmpl = scene.Rect("Template", box, {0, 0}, {0, 0});
  // Hangs from the bottom edge of the box, 2 below it and as wide. With no ScrollRect,
  // Dropdown::Show fits the copy's height to its options: 5 options make it 150 + (250 - 150) =
  // 250 high, a single one 50.
  p.templateRect = &Stretch(tmpl, {0, 0}, {1, 0}, {0.5f, 1}, {0, -2}, {0, 150});
  tmpl->AddComponent<Image>()->SetColor({1, 1, 1, 1});
  GameObject* viewport = scene.Rect("Viewport", tmpl, {0, 0}, {0, 0});
  Stretch(viewport, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  GameObject* content = scene.Rect("Content", viewport, {0, 0}, {0, 0});
  Stretch(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, DropdownParts::kItemHeight});
  GameObject* item = scene.Rect("Item", content, {0, 0}, {0, 0});
  Stretch(item, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, DropdownParts::kItemHeight});
  // Show finds the item by looking for a toggle below the template, and the toggle's parent serves
  // as the content.
  auto* toggle = item->AddComponent<Toggle>();
  GameObject* background = scene.Rect("Item Background", item, {0, 0}, {0, 0});
  Stretch(background, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-4, -4});
  auto* bg = background->AddComponent<Image>();
  bg->SetColor({0.93f, 0.95f, 1, 1});
  toggle->SetTargetGraphic(bg);
  toggle->colors.fadeDuration = 0;
  toggle->toggleTransition = Toggle::ToggleTransition::None;
  GameObject* check = scene.Rect("Item Checkmark", item, {0, 0}, {0, 0});
  Stretch(check, {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {20, 0}, {16, 16});
  auto* checkImage = check->AddComponent<Image>();
  checkImage->SetColor({0.2f, 0.5f, 0.9f, 1});
  // The checkmark and label let the pointer through, so a click on an item lands on its
  // background.
  checkImage->SetRaycastTarget(false);
  toggle->graphic = checkImage;
  GameObject* itemLabel = scene.Rect("Item Label", item, {0, 0}, {0, 0});
  // In a 300-wide item the label spans 50 to 290, clear of the checkmark at 12 to 28.
  Stretch(itemLabel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {20, 0}, {-60, 0});
  auto* itemText = itemLabel->AddComponent<Text>();
  itemText->SetFontSize(fontSize);
  itemText->SetAlignment(TextAnchor::MiddleLeft);
  itemText->SetColor({0.1f, 0.1f, 0.15f, 1});
  itemText->SetRaycastTarget(false);
  p.dropdown->itemText = itemText;
  // SetTemplate deactivates the template, so it comes after everything below it is built.
  p.dropdown->SetTemplate(p.templateRect);
  p.dropdown->AddOptions(options);
  return p;
}

}  // namespace tavrel::test
