/*
 * Start hides the objects and resets the clock; Update adds up frame time and shows whatever is
 * due.
 */
#include "ui/EFDelay.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace Tavrel {

void EFDelay::Start() {
  for (EFDelayItem& item : mEFDelayItems) {
    item.SetIsFinish(false);
    if (engine::Transform* t = item.mObj.Get()) t->GetGameObject().SetActive(false);
  }
  _curTimes = 0;
  _isRunning = true;
}

void EFDelay::Update() {
  if (!_isRunning) return;
  _curTimes += engine::Time::DeltaTime();
  _count = 0;
  for (EFDelayItem& item : mEFDelayItems) {
    if (!item.IsFinish() && _curTimes >= item.mDelayTimes) {
      if (engine::Transform* t = item.mObj.Get()) t->GetGameObject().SetActive(true);
      item.SetIsFinish(true);
    } else if (item.IsFinish()) {
      // An item finished in this pass is counted only in the next, hence the extra frame before
      // the run ends.
      ++_count;
    }
  }
  if (_count >= static_cast<int32_t>(mEFDelayItems.size())) _isRunning = false;
}

}  // namespace Tavrel
