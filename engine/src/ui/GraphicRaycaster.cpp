/*
 * Finds the graphics of one canvas that lie under a pointer. It filters UISystem's draw list by
 * flags, rectangle, facing and the graphic's own Raycast, sorts the hits by depth and appends them
 * to the caller's results. The raycaster is registered with UISystem only between OnEnable and
 * OnDisable.
 */
#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UISystem.h"

namespace engine {

Canvas* GraphicRaycaster::GetCanvas() const { return GetComponent<Canvas>(); }

// Null is a normal answer here: an overlay canvas is tested without a camera.
const Camera* GraphicRaycaster::EventCamera() const {
  const Canvas* canvas = GetCanvas();
  if (!canvas || canvas->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  return canvas->worldCamera.Get();
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
  Canvas* canvas = GetCanvas();
  if (!canvas || !canvas->IsActive()) return;
  const Camera* camera = EventCamera();
  struct Hit {
    Graphic* graphic;
    int depth;
    Canvas* sortCanvas;
  };
  std::vector<Hit> hits;
  for (const UIDrawItem& item : UISystem::Get().DrawList()) {
    if (item.canvas != canvas) continue;
    Graphic* g = item.graphic;
    if (!g->RaycastTarget() || item.renderer->cull || !g->IsActive()) continue;
    RectTransform* rt = g->GetRectTransform();
    if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(*rt, eventData.position, camera)) continue;
    // Looks at where the local z axis points in world space: a half turn about y gives z = -1, so
    // the graphic counts as reversed and is skipped.
    if (ignoreReversedGraphics && (rt->Rotation() * Vector3{0, 0, 1}).z < 0) continue;
    if (!g->Raycast(eventData.position, camera)) continue;
    hits.push_back({g, item.depth, item.sortCanvas});
  }
  // Highest depth first; equal depths stay in draw list order.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.depth > b.depth; });
  for (const Hit& h : hits) {
    RaycastResult r;
    r.gameObject = &h.graphic->GetGameObject();
    r.module = const_cast<GraphicRaycaster*>(this);
    r.canvas = h.sortCanvas;
    // Counts results already in the vector, so with three there the first hit gets index 3.
    r.index = static_cast<int>(results.size());
    r.depth = h.depth;
    r.sortingOrder = h.sortCanvas ? h.sortCanvas->sortingOrder : 0;
    r.screenPosition = eventData.position;
    r.worldPosition = {eventData.position.x, eventData.position.y, h.graphic->GetTransform().Position().z};
    results.push_back(r);
  }
}

void GraphicRaycaster::OnEnable() { UISystem::Get().AddRaycaster(*this); }

void GraphicRaycaster::OnDisable() {
  if (UISystem* s = UISystem::Find()) s->RemoveRaycaster(*this);
}

}  // namespace engine
