/*
 * Keeps two maps under the same keys, one with the graphics and one with their pointer-target
 * flags, filled together by RegisterAddObj or TakeOver. The setters walk the first map and
 * remember the value applied, which OnValidate compares with the scene values. Awake records the
 * subtree unless TakeOver has run before it.
 */
#include "ui/CanvasGroupNew.h"

#include "engine/GameObject.h"

namespace Tavrel {

namespace {

// Every graphic on `t` and below it, inactive objects included, depth first.
template <class F>
void ForEachGraphic(engine::Transform& t, F&& visit) {
  for (engine::Graphic* g : t.GetGameObject().GetComponents<engine::Graphic>()) visit(*g);
  for (engine::Transform* child : t.Children()) ForEachGraphic(*child, visit);
}

}  // namespace

int32_t CanvasGroupNew::KeyOf(const engine::Graphic& graphic) {
  // Instance ids are serial numbers; a scene would need four billion objects to wrap.
  return static_cast<int32_t>(graphic.GetGameObject().InstanceId());
}

void CanvasGroupNew::Awake() {
  if (!_tookOver) _Init();
}

void CanvasGroupNew::TakeOver(const CanvasGroupNew& original, const engine::SceneObjectCopy::Map& copies) {
  Alpha = original.Alpha;
  Interactable = original.Interactable;
  _alpha = original._alpha;
  _interactable = original._interactable;
  _graphicObjs.clear();
  _graphicObjs2.clear();
  for (const auto& [key, handle] : original._graphicObjs) {
    engine::Graphic* g = copies.Of(handle.Get());
    if (!g) continue;
    _graphicObjs[KeyOf(*g)] = g;
    // Taken from the original's record, because a graphic it has turned off reads false now
    // although it was recorded as true.
    _graphicObjs2[KeyOf(*g)] = original._graphicObjs2.at(key);
  }
  _tookOver = true;
}

void CanvasGroupNew::_Init() {
  _graphicObjs.clear();
  _graphicObjs2.clear();
  RegisterAddObj(GetTransform());
}

void CanvasGroupNew::RegisterAddObj(engine::Transform& trans) {
  ForEachGraphic(trans, [this](engine::Graphic& g) {
    const int32_t key = KeyOf(g);
    // The first record stays: reading the flag again after InteractableSet(false) would store
    // false, and the graphic could not be turned back on.
    if (_graphicObjs.count(key)) return;
    _graphicObjs[key] = &g;
    _graphicObjs2[key] = g.RaycastTarget();
  });
}

void CanvasGroupNew::CrossFadeAlpha(float alpha) {
  _alpha = alpha;
  for (auto& [key, handle] : _graphicObjs)
    if (engine::Graphic* g = handle.Get()) g->CrossFadeAlpha(alpha, 0, false);
}

void CanvasGroupNew::InteractableSet(bool interactable) {
  _interactable = interactable;
  for (auto& [key, handle] : _graphicObjs) {
    engine::Graphic* g = handle.Get();
    if (g && _graphicObjs2[key]) g->SetRaycastTarget(interactable);
  }
}

void CanvasGroupNew::OnValidate() {
  // Values set through the setters count as applied too: after CrossFadeAlpha(0.5) with Alpha
  // still 1, this goes back to 1.
  if (Alpha != _alpha) CrossFadeAlpha(Alpha);
  if (Interactable != _interactable) InteractableSet(Interactable);
}

}  // namespace Tavrel
