/*
 * Fits a screen canvas to the window and answers which canvas a transform belongs to. The scale
 * comes from an active CanvasScaler or else from the requested value; it is applied to the rect
 * and stored, and the subtree is told when it changes. Nested canvases read the scale of their
 * root.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

float Canvas::ScaleFactor() const { return RootCanvas()->appliedScale_; }

// Looks for a scaler on this canvas's own object, not on the root's.
float Canvas::ReferencePixelsPerUnit() const {
  const CanvasScaler* scaler = GetComponent<CanvasScaler>();
  return scaler ? scaler->referencePixelsPerUnit : 100.0f;
}

bool Canvas::IsRootCanvas() const { return RootCanvas() == this; }

// The topmost active canvas above this one, or this one itself, even if inactive.
const Canvas* Canvas::RootCanvas() const {
  const Canvas* root = this;
  for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
    if (const Canvas* c = t->GetGameObject().GetComponent<Canvas>(); c && c->IsActive()) root = c;
  return root;
}

// The nearest active canvas, counting the start itself, where RootCanvas looks for the farthest.
Canvas* Canvas::Of(const Transform& start) {
  for (const Transform* t = &start; t; t = t->Parent())
    if (Canvas* c = t->GetGameObject().GetComponent<Canvas>(); c && c->IsActive()) return c;
  return nullptr;
}

void Canvas::UpdateScreenLayout(int screenWidth, int screenHeight) {
  if (renderMode == RenderMode::WorldSpace || screenWidth <= 0 || screenHeight <= 0) return;
  const auto w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  const CanvasScaler* scaler = GetComponent<CanvasScaler>();
  float scale = scaler && scaler->IsActive() ? scaler->ScaleFactor(w, h) : requestedScale_;
  // A zero scale would divide by zero below, and a NaN would spread into the layout.
  if (!std::isfinite(scale) || scale <= 0) {
    Debug::LogWarning("canvas \"" + ObjectName() + "\": scale factor " + std::to_string(scale) + " is not usable, 1 is used");
    scale = 1.0f;
  }
  if (auto* rt = dynamic_cast<RectTransform*>(&GetTransform())) {
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0.5f, 0.5f});
    // The size is in canvas units and the local scale brings it back to pixels: 1920 x 1080 at
    // scale 2 gives 960 x 540, centred at (960, 540).
    rt->SetSizeDelta({w / scale, h / scale});
    rt->SetAnchoredPosition({w * 0.5f, h * 0.5f});
    if (!(rt->LocalScale() == Vector3{scale, scale, scale})) rt->SetLocalScale({scale, scale, scale});
  }
  if (scale != appliedScale_) {
    // Stored before the message goes out, so receivers that ask for the scale get the new one.
    appliedScale_ = scale;
    UIBehaviour::SendToSubtree(GetGameObject(), &UIBehaviour::OnCanvasScaleChanged);
  }
}

void Canvas::ForceUpdateCanvases() { UISystem::Get().RunRebuild(); }

void Canvas::OnEnable() {
  UISystem& s = UISystem::Get();
  s.AddCanvas(*this);
  if (IsRootCanvas()) UpdateScreenLayout(s.ScreenWidth(), s.ScreenHeight());
}

void Canvas::OnDisable() {
  if (UISystem* s = UISystem::Find()) s->RemoveCanvas(*this);
}

// The parent decides which canvas is the root, so the draw list can't be kept.
void Canvas::OnTransformParentChanged() {
  if (UISystem* s = UISystem::Find()) s->InvalidateDrawList();
}

}  // namespace engine
