/*
 * Switches whether a graphic is maskable and invalidates the draw list on change.
 */
#include "engine/ui/MaskableGraphic.h"

#include "engine/ui/UISystem.h"

namespace engine {

void MaskableGraphic::SetMaskable(bool on) {
  if (on == maskable_) return;
  maskable_ = on;
  if (UISystem* s = UISystem::Find()) s->InvalidateDrawList();
}

}  // namespace engine
