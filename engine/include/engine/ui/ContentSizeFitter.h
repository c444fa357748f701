// Sizes its own rectangle to its content: along each axis, unconstrained, the minimum or the
// preferred size of the layout elements on the object (a text's preferred width is its
// unwrapped width). It runs in the layout pass of the UI rebuild whenever the content may
// have changed, or at once through SetLayoutHorizontal / SetLayoutVertical.
// Thread rules: main thread only.
#pragma once

#include "engine/ui/Layout.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class ContentSizeFitter : public UIBehaviour, public ILayoutController {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };

  FitMode HorizontalFit() const { return horizontalFit_; }
  void SetHorizontalFit(FitMode mode);
  FitMode VerticalFit() const { return verticalFit_; }
  void SetVerticalFit(FitMode mode);

  void SetLayoutHorizontal() override { Fit(RectTransform::Axis::Horizontal); }
  void SetLayoutVertical() override { Fit(RectTransform::Axis::Vertical); }

  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
  void OnRectTransformDimensionsChange() override { SetDirty(); }

 private:
  void Fit(RectTransform::Axis axis);
  void SetDirty();
  FitMode horizontalFit_ = FitMode::Unconstrained;
  FitMode verticalFit_ = FitMode::Unconstrained;
};

}  // namespace engine
