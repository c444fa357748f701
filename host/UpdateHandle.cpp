/*
 * Passes engine ticks to the actions set on it; an unset action is skipped.
 */
#include "host/UpdateHandle.h"

#include "engine/Time.h"

namespace Tavrel {

void UpdateHandle::Update() {
  if (UpdateAC) UpdateAC(index, engine::Time::DeltaTime());
}

void UpdateHandle::FixedUpdate() {
  if (FixUpdateAC) FixUpdateAC(index);
}

}  // namespace Tavrel
