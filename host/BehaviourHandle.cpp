/*
 * Runs each stored action only when not hidden and non-empty; an empty std::function would throw.
 */
#include "host/BehaviourHandle.h"

#include "engine/Time.h"

namespace Tavrel {

void BehaviourHandle::Update() {
  if (!mIsHide && mUpdateF) mUpdateF(engine::Time::DeltaTime());
}

void BehaviourHandle::FixedUpdate() {
  if (!mIsHide && mFixUpdateF) mFixUpdateF();
}

}  // namespace Tavrel
