/*
 * Sizes a RectTransform to its minimum or preferred layout size, separately per axis. Changing a
 * mode only marks the rect dirty in the UISystem; the resize happens when Fit is called for an
 * axis, and an unconstrained axis keeps its size.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/ui/UISystem.h"

namespace engine {

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
  if (mode == horizontalFit_) return;
  horizontalFit_ = mode;
  SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode mode) {
  if (mode == verticalFit_) return;
  verticalFit_ = mode;
  SetDirty();
}

void ContentSizeFitter::SetDirty() {
  // The new mode is already stored, so an inactive fitter loses nothing by marking no layout.
  if (!IsActive()) return;
  if (auto* rt = dynamic_cast<RectTransform*>(&GetTransform())) UISystem::Get().MarkLayoutDirty(*rt);
}

void ContentSizeFitter::Fit(RectTransform::Axis axis) {
  auto* rt = dynamic_cast<RectTransform*>(&GetTransform());
  if (!rt) return;
  const FitMode mode = axis == RectTransform::Axis::Horizontal ? horizontalFit_ : verticalFit_;
  if (mode == FitMode::Unconstrained) return;
  const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, axis) : LayoutUtility::GetPreferredSize(*rt, axis);
  rt->SetSizeWithCurrentAnchors(axis, size);
}

}  // namespace engine
