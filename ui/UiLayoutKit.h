// Small helpers for interfaces built in code (the demo, the update screen): a child rectangle
// placed at an anchor of its parent, one that covers its parent, and a text on an object.
// Header only. Thread rules: main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Tavrel::uikit {

inline engine::RectTransform& Rect(engine::GameObject* go) { return static_cast<engine::RectTransform&>(go->GetTransform()); }

// A child rectangle anchored at `anchor` of its parent, its pivot in the middle.
inline engine::GameObject* Place(const char* name, engine::GameObject* parent, engine::Vector2 position, engine::Vector2 size,
                                 engine::Vector2 anchor = {0.5f, 0.5f}) {
  engine::GameObject* go = engine::GameObject::CreateWith<engine::RectTransform>(name);
  go->GetTransform().SetParent(&parent->GetTransform(), false);
  engine::RectTransform& rt = Rect(go);
  rt.SetAnchorMin(anchor);
  rt.SetAnchorMax(anchor);
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(position);
  return go;
}

// A child that covers its parent, less `inset` on every side.
inline engine::GameObject* Fill(const char* name, engine::GameObject* parent, float inset = 0) {
  engine::GameObject* go = Place(name, parent, {0, 0}, {-2 * inset, -2 * inset});
  Rect(go).SetAnchorMin({0, 0});
  Rect(go).SetAnchorMax({1, 1});
  return go;
}

// A text that lets the pointer through.
inline engine::Text* Label(engine::GameObject* go, const char* text, int size, engine::Color color,
                           engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
  auto* t = go->AddComponent<engine::Text>();
  t->SetText(text);
  t->SetFontSize(size);
  t->SetColor(color);
  t->SetAlignment(alignment);
  t->SetRaycastTarget(false);
  return t;
}

}  // namespace Tavrel::uikit
