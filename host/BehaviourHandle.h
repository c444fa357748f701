// A frame-hook component the game layer can put on any scene object: each frame it passes the
// scaled frame time to its per-frame action, and each physics step it calls its per-step
// action, unless its hooks are suspended (mIsHide). The game layer manages it through the
// HandleFuncs operations.
// Thread rules: main thread only.
#pragma once

#include <functional>

#include "engine/Component.h"

namespace Tavrel {

class BehaviourHandle : public engine::Behaviour {
 public:
  void Update() override;
  void FixedUpdate() override;

  std::function<void(float)> mUpdateF;
  std::function<void()> mFixUpdateF;
  bool mIsHide = false;
};

}  // namespace Tavrel
