/*
 * Keeps the render record of a UI element up to date through dirty flags. Setters only raise a
 * flag and queue the graphic with UISystem; Rebuild later fills the scratch mesh, passes it
 * through the modifiers on the same object and gives it to the CanvasRenderer, with the texture as
 * a separate step. Cross-fades change the renderer's colour alone, so they need no new mesh.
 * Enabling marks everything dirty again, which picks up changes made while inactive.
 */
#include "engine/ui/Graphic.h"

#include "UiGuard.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/IMeshModifier.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

Graphic::Graphic() = default;

Graphic::~Graphic() {
  if (UISystem* s = UISystem::Find()) s->RemoveGraphic(*this);
}

void Graphic::SetColor(Color c) {
  if (c == color_) return;
  color_ = c;
  SetVerticesDirty();
}

RectTransform* Graphic::GetRectTransform() const { return dynamic_cast<RectTransform*>(&GetTransform()); }

// Looks the component up again when the cached one is gone or being destroyed, and adds one if
// there is none, so callers can use the reference without a check.
CanvasRenderer& Graphic::GetCanvasRenderer() {
  CanvasRenderer* r = renderer_.Get();
  if (!r || r->IsDestroying()) {
    r = GetComponent<CanvasRenderer>();
    if (!r) r = GetGameObject().AddComponent<CanvasRenderer>();
    renderer_ = r;
  }
  return *r;
}

Canvas* Graphic::GetCanvas() const { return Canvas::Of(GetTransform()); }

// Reads the cached handle only, so asking for the depth never adds a component. OnDisable writes
// the same -1 that stands for a missing renderer.
int Graphic::Depth() const {
  const CanvasRenderer* r = renderer_.Get();
  return r ? r->absoluteDepth : -1;
}

void Graphic::SetAllDirty() {
  SetLayoutDirty();
  SetVerticesDirty();
  SetMaterialDirty();
}

void Graphic::SetVerticesDirty() {
  // The flag is kept even when inactive; only the queueing is skipped.
  verticesDirty_ = true;
  if (IsActive()) UISystem::Get().MarkGraphicDirty(*this);
}

void Graphic::SetMaterialDirty() {
  materialDirty_ = true;
  if (IsActive()) UISystem::Get().MarkGraphicDirty(*this);
}

void Graphic::SetLayoutDirty() {
  if (!IsActive()) return;
  if (RectTransform* rt = GetRectTransform()) UISystem::Get().MarkLayoutDirty(*rt);
}

void Graphic::Rebuild(VertexHelper& scratch) {
  if (!IsActive() || IsDestroying()) return;
  UISystem& system = UISystem::Get();
  if (verticesDirty_) {
    // Cleared before the build, so a modifier that marks the graphic dirty during its own pass
    // leaves the flag set for the next rebuild instead of losing the request.
    verticesDirty_ = false;
    scratch.Clear();
    ui_detail::Guarded(*this, "mesh build", [&] { OnPopulateMesh(scratch); });
    for (const auto& [modifier, component] : Modifiers()) {
      if (component->IsDestroying()) continue;
      // An exception is logged against the modifier's component and the loop goes on with the next
      // one.
      ui_detail::Guarded(*component, "mesh modifier", [&] { modifier->ModifyMesh(scratch); });
      ++system.MutableStats().modifierCalls;
    }
    GetCanvasRenderer().SetMesh(scratch);
    ++system.MutableStats().meshRebuilds;
  }
  if (materialDirty_) {
    materialDirty_ = false;
    ui_detail::Guarded(*this, "material update", [&] { UpdateMaterial(); });
  }
}

const std::vector<std::pair<IMeshModifier*, Component*>>& Graphic::Modifiers() {
  // Instance ids are never reused: the same ids in the same order are the same components.
  const auto& components = GetGameObject().Components();
  // Compares ids one by one, not just the count, because one component removed and another added
  // leaves the size equal. The casts below run only when something differs.
  bool same = components.size() == modifiersFoundIn_.size();
  for (size_t i = 0; same && i < components.size(); ++i) same = components[i]->InstanceId() == modifiersFoundIn_[i];
  if (!same) {
    modifiersFoundIn_.clear();
    modifiers_.clear();
    for (const auto& c : components) {
      modifiersFoundIn_.push_back(c->InstanceId());
      if (auto* m = dynamic_cast<IMeshModifier*>(c.get())) modifiers_.emplace_back(m, c.get());
    }
  }
  return modifiers_;
}

void Graphic::UpdateMaterial() { GetCanvasRenderer().SetTexture(MainTexture()); }

void Graphic::OnPopulateMesh(VertexHelper& mesh) {
  const Rect r = GetPixelAdjustedRect();
  mesh.AddQuad({r.x, r.y}, {r.XMax(), r.YMax()}, Color32::From(color_), {0, 0}, {1, 1});
}

Rect Graphic::GetPixelAdjustedRect() const {
  const RectTransform* rt = GetRectTransform();
  return rt ? rt->GetRect() : Rect{};
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
  CanvasRenderer& r = GetCanvasRenderer();
  if (!useRGB && !useAlpha) return;
  // Channels that are not selected keep the renderer's current value as their target, so the fade
  // leaves them still.
  Color to = r.GetColor();
  if (useRGB) {
    to.r = target.r;
    to.g = target.g;
    to.b = target.b;
  }
  if (useAlpha) to.a = target.a;
  // Starting from the renderer's present colour lets a new fade take over smoothly from one that
  // is half done.
  fade_ = Fade{r.GetColor(), to, 0, duration, ignoreTimeScale, useAlpha, useRGB, false};
  // With no time to spread over, an inactive object or no change to make, the end colour is set at
  // once and a fade already under way is dropped.
  if (duration <= 0 || !GetGameObject().ActiveInHierarchy() || r.GetColor() == to) {
    ApplyFade(1);
    if (UISystem* s = UISystem::Find()) s->StopFade(*this);
    return;
  }
  fade_.running = true;
  ApplyFade(0);
  UISystem::Get().StartFade(*this);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  CrossFadeColor(Color{1, 1, 1, alpha}, duration, ignoreTimeScale, true, false);
}

void Graphic::ApplyFade(float t) {
  GetCanvasRenderer().SetColor(Color::Lerp(fade_.from, fade_.to, t));
}

// Returns whether the fade still needs frames. With a duration of 1, two steps of 0.25 give t =
// 0.5; reaching the duration gives exactly 1, so the last colour is the target itself.
bool Graphic::AdvanceFade(float scaledSeconds, float unscaledSeconds) {
  if (!fade_.running) return false;
  fade_.elapsed += fade_.ignoreTimeScale ? unscaledSeconds : scaledSeconds;
  const float t = fade_.elapsed >= fade_.duration ? 1.0f : fade_.elapsed / fade_.duration;
  ApplyFade(t);
  if (t >= 1.0f) fade_.running = false;
  return fade_.running;
}

// Walks from this object up through its parents, and one refusing filter rejects the point. A
// canvas that overrides sorting ends the walk, but the other filters on its own object are still
// asked.
bool Graphic::Raycast(Vector2 screenPoint, const Camera* eventCamera) const {
  if (!IsActive()) return false;
  bool ignoreParentGroups = false;
  for (const Transform* t = &GetTransform(); t;) {
    bool goOn = true;
    for (const auto& c : t->GetGameObject().Components()) {
      if (c->IsDestroying()) continue;
      if (auto* canvas = dynamic_cast<const Canvas*>(c.get()); canvas && canvas->overrideSorting && canvas->IsActive()) goOn = false;
      const auto* filter = ExecuteEvents::LiveHandler<const ICanvasRaycastFilter>(c.get());
      if (!filter) continue;
      if (auto* group = dynamic_cast<const CanvasGroup*>(c.get())) {
        // Once a group has asked to ignore its parents, later groups are skipped; filters of other
        // kinds still count. The group that asked is itself checked below.
        if (ignoreParentGroups) continue;
        ignoreParentGroups = group->IgnoreParentGroups();
      }
      if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
    }
    t = goOn ? t->Parent() : nullptr;
  }
  return true;
}

void Graphic::Awake() { GetCanvasRenderer(); }

void Graphic::OnEnable() {
  GetCanvasRenderer();
  UISystem::Get().InvalidateDrawList();
  SetAllDirty();
}

void Graphic::OnDisable() {
  if (UISystem* s = UISystem::Find()) {
    s->RemoveGraphic(*this);
    s->InvalidateDrawList();
  }
  // Uses the cached handle because GetCanvasRenderer could add a new component while the object is
  // being switched off.
  if (CanvasRenderer* r = renderer_.Get(); r && !r->IsDestroying()) {
    r->Clear();
    r->absoluteDepth = -1;  // no longer drawn
  }
  // An interrupted fade does not resume on enabling; AdvanceFade reports it as finished.
  fade_.running = false;
  // The mesh was dropped: it is built again when the graphic comes back.
  verticesDirty_ = materialDirty_ = true;
}

void Graphic::OnDestroy() {
  if (UISystem* s = UISystem::Find()) s->RemoveGraphic(*this);
}

void Graphic::OnRectTransformDimensionsChange() {
  if (!IsActive()) return;
  SetVerticesDirty();
  SetLayoutDirty();
}

// A new parent can mean another canvas or another place in the drawing order, so the draw list is
// dropped as well as the mesh.
void Graphic::OnTransformParentChanged() {
  if (!IsActive()) return;
  UISystem::Get().InvalidateDrawList();
  SetAllDirty();
}

}  // namespace engine
