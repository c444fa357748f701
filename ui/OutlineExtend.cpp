/*
 * Clears the outline colour before the base start runs; the fade begins only if there is a
 * graphic.
 */
#include "ui/OutlineExtend.h"

#include "engine/ui/Graphic.h"

namespace Tavrel {

void OutlineExtend::Start() {
  SetEffectColor(engine::Color::Clear());
  engine::Outline::Start();
  if (engine::Graphic* g = GetGraphic()) g->CrossFadeColor(engine::Color::White(), kFadeSeconds, false, false, true);
}

}  // namespace Tavrel
