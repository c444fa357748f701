// The boot scene's component: when it starts, it loads the main scene additively, so the
// boot scene stays up until the host controller drops it.
// Thread rules: main thread only.
#pragma once

#include "engine/Component.h"

namespace Tavrel {

class StartObj : public engine::Behaviour {
 public:
  static constexpr const char* kMainScene = "QuendaWearTV";

  void Start() override { _Init(); }
  // Begins the asynchronous, additive load of the main scene.
  void _Init();
};

}  // namespace Tavrel
