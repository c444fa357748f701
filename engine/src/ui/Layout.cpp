/*
 * Sizes rectangles from the layout components that sit beside them. LayoutUtility answers size
 * queries from a rect's ILayoutElement components, while the rebuild functions run its
 * ILayoutController components, horizontal before vertical. A forced rebuild walks the whole
 * subtree at once; marking only hands the rect to UISystem, whose RunLayoutControllers handles a
 * single rect.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "UiGuard.h"
#include "engine/GameObject.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

// The highest priority wins, ties take the larger value, and a negative value counts as unset, so
// that component is passed over whatever its priority. Values of 50 at priority 0 and 300 at
// priority 1 give 300; if the second is -1, the result is 50. With nothing set it is 0.
template <class Getter>
float LayoutValue(const RectTransform& rect, Getter get) {
  int priority = std::numeric_limits<int>::min();
  float value = 0;
  for (const auto& c : rect.GetGameObject().Components()) {
    const auto* e = ExecuteEvents::LiveHandler<const ILayoutElement>(c.get());
    if (!e) continue;
    const float v = get(*e);
    if (v < 0) continue;
    if (e->LayoutPriority() > priority) {
      priority = e->LayoutPriority();
      value = v;
    } else if (e->LayoutPriority() == priority) {
      value = std::max(value, v);
    }
  }
  return value;
}

// All horizontal setters finish before the first vertical one, so a height can depend on a settled
// width.
void RunControllers(RectTransform& rect) {
  std::vector<ILayoutController*> controllers;
  for (const auto& c : rect.GetGameObject().Components())
    if (auto* lc = ExecuteEvents::LiveHandler<ILayoutController>(c.get())) controllers.push_back(lc);
  for (ILayoutController* lc : controllers)
    ui_detail::Guarded(*dynamic_cast<Component*>(lc), "layout", [&] { lc->SetLayoutHorizontal(); });
  for (ILayoutController* lc : controllers)
    ui_detail::Guarded(*dynamic_cast<Component*>(lc), "layout", [&] { lc->SetLayoutVertical(); });
}

// Depth first: children are sized before their parent's controllers measure them. An inactive
// object cuts off its whole branch.
void RebuildSubtree(RectTransform& rect) {
  if (!rect.GetGameObject().ActiveInHierarchy()) return;
  const std::vector<Transform*> children = rect.Children();
  for (Transform* child : children)
    if (auto* rt = dynamic_cast<RectTransform*>(child)) RebuildSubtree(*rt);
  RunControllers(rect);
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, RectTransform::Axis axis) {
  return axis == RectTransform::Axis::Horizontal ? LayoutValue(rect, [](const ILayoutElement& e) { return e.MinWidth(); })
                                                 : LayoutValue(rect, [](const ILayoutElement& e) { return e.MinHeight(); });
}

// The minimum is applied within each element before priorities are compared, so a minimum of 400
// with preferred -1 counts as 400, and an element is unset only if both are negative.
float LayoutUtility::GetPreferredSize(const RectTransform& rect, RectTransform::Axis axis) {
  return axis == RectTransform::Axis::Horizontal
             ? LayoutValue(rect, [](const ILayoutElement& e) { return std::max(e.MinWidth(), e.PreferredWidth()); })
             : LayoutValue(rect, [](const ILayoutElement& e) { return std::max(e.MinHeight(), e.PreferredHeight()); });
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
  RebuildSubtree(rect);
  if (UISystem* s = UISystem::Find()) ++s->MutableStats().layoutRebuilds;
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) { UISystem::Get().MarkLayoutDirty(rect); }

void UISystem::RunLayoutControllers(RectTransform& rect) { RunControllers(rect); }

}  // namespace engine
