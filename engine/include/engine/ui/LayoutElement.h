// Sizes an element asks of the layout in place of what its content measures: a minimum, a
// preferred and a flexible width and height, each a value of 0 or more, or -1 for "not set"
// (then the content's own value holds). Its priority (1 unless set) is above the content's,
// so a set value wins. Changes mark the element's rectangle for layout.
// Thread rules: main thread only.
#pragma once

#include "engine/Math.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class LayoutElement : public UIBehaviour, public ILayoutElement {
 public:
  float MinWidth() const override { return min_.x; }
  float MinHeight() const override { return min_.y; }
  float PreferredWidth() const override { return preferred_.x; }
  float PreferredHeight() const override { return preferred_.y; }
  float FlexibleWidth() const override { return flexible_.x; }
  float FlexibleHeight() const override { return flexible_.y; }
  int LayoutPriority() const override { return priority_; }

  // Width and height together.
  Vector2 MinSize() const { return min_; }
  Vector2 PreferredSize() const { return preferred_; }
  Vector2 FlexibleSize() const { return flexible_; }
  void SetMinSize(Vector2 size);
  void SetPreferredSize(Vector2 size);
  void SetFlexibleSize(Vector2 size);
  void SetLayoutPriority(int priority);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Changed(Vector2& field, Vector2 value);
  void MarkForLayout();

  Vector2 min_{-1, -1};
  Vector2 preferred_{-1, -1};
  Vector2 flexible_{-1, -1};
  int priority_ = 1;
};

}  // namespace engine
