// Switches a list of effect objects on one after another when it starts: at its start every
// listed object is hidden, then each is shown in the first frame at which its delay (scaled
// seconds since the start) has passed. The run ends one frame after the last item was shown;
// it happens once in the component's life (disabling and enabling does not start it again).
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

struct EFDelayItem {
  engine::Handle<engine::Transform> mObj;  // may be empty
  float mDelayTimes = 0;

  bool IsFinish() const { return _isFinish; }
  void SetIsFinish(bool finished) { _isFinish = finished; }

 private:
  bool _isFinish = false;
};

class EFDelay : public engine::Behaviour {
 public:
  EFDelay() { EnsureUiCopiers(); }

  std::vector<EFDelayItem> mEFDelayItems;

  void Start() override;
  void Update() override;

  bool IsRunning() const { return _isRunning; }

 private:
  float _curTimes = 0;
  bool _isRunning = false;
  int32_t _count = 0;
};

}  // namespace Tavrel
