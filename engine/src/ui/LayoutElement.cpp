/*
 * Stores explicit sizes and a priority for the layout queries to weigh against the content's own.
 * Setters request a new layout only on a real change, and enabling or disabling requests one as
 * well. A request reaches LayoutRebuilder only with a UISystem running and a RectTransform on the
 * object; otherwise it is dropped.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/GameObject.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

// Any negative value means "not set".
float Normal(float v) { return v < 0 ? -1.0f : v; }

}  // namespace

// Normalising comes before the comparison, so going from -1 to -5 is no change and triggers no
// layout, while (-5, 400) is stored as (-1, 400).
void LayoutElement::Changed(Vector2& field, Vector2 value) {
  const Vector2 normal{Normal(value.x), Normal(value.y)};
  if (normal == field) return;
  field = normal;
  MarkForLayout();
}

void LayoutElement::SetMinSize(Vector2 size) { Changed(min_, size); }
void LayoutElement::SetPreferredSize(Vector2 size) { Changed(preferred_, size); }
void LayoutElement::SetFlexibleSize(Vector2 size) { Changed(flexible_, size); }

void LayoutElement::SetLayoutPriority(int priority) {
  if (priority == priority_) return;
  priority_ = priority;
  MarkForLayout();
}

void LayoutElement::OnEnable() { MarkForLayout(); }
// The values stop counting once disabled, so the rect has to be measured again without them.
void LayoutElement::OnDisable() { MarkForLayout(); }

void LayoutElement::MarkForLayout() {
  if (!UISystem::Find()) return;  // no interface running: the next layout reads the values anyway
  if (auto* rect = dynamic_cast<RectTransform*>(&GetTransform())) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

}  // namespace engine
