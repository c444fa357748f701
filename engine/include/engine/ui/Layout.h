// Layout: what an element would like to measure (ILayoutElement: texts and images) and the
// components that set rectangles from it (ILayoutController: content-size fitters). A change
// that may alter a preferred size marks the element's rectangle for layout; the UI rebuild
// runs the controllers of marked rectangles before any mesh is built.
// Thread rules: main thread only.
#pragma once

#include "engine/ui/RectTransform.h"

namespace engine {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual float MinWidth() const { return 0; }
  virtual float PreferredWidth() const { return 0; }
  virtual float FlexibleWidth() const { return -1; }
  virtual float MinHeight() const { return 0; }
  virtual float PreferredHeight() const { return 0; }
  virtual float FlexibleHeight() const { return -1; }
  virtual int LayoutPriority() const { return 0; }
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

class LayoutUtility {
 public:
  // The largest value among the active layout elements of the object with the highest
  // priority; 0 when there is none.
  static float GetMinSize(const RectTransform& rect, RectTransform::Axis axis);
  static float GetPreferredSize(const RectTransform& rect, RectTransform::Axis axis);
};

class LayoutRebuilder {
 public:
  // Runs the layout controllers of this rectangle and of those below it now.
  static void ForceRebuildLayoutImmediate(RectTransform& rect);
  // Marks the rectangle for the next UI rebuild's layout pass.
  static void MarkLayoutForRebuild(RectTransform& rect);
};

}  // namespace engine
