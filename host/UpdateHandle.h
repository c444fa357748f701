// The three update relays on the host controller's object: each frame each relay passes its
// index and the scaled frame time to its per-frame action, and each physics step its index to
// its per-step action; the host forwards them to the game layer's three frame phases
// ("UpdateA/B/C") and three step phases ("FixUpdateA/B/C").
//
// Execution order: A (-300) before B (-200) before C (-100), in every frame and every physics
// step. All three run after the host controller (-1000), the main-thread helper (-900) and the
// worker pool (-890), so the game layer sees that frame's commands and finished work, and
// before ordinary components (0).
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/Component.h"

namespace Tavrel {

class UpdateHandle : public engine::Behaviour {
 public:
  using UpdateAction = std::function<void(int32_t index, float deltaTime)>;
  using FixUpdateAction = std::function<void(int32_t index)>;

  void Update() override;
  void FixedUpdate() override;

  // 1 for A, 2 for B, 3 for C.
  const int32_t index;
  UpdateAction UpdateAC;
  FixUpdateAction FixUpdateAC;

 protected:
  explicit UpdateHandle(int32_t i) : index(i) {}
};

class UpdateHandleA final : public UpdateHandle {
 public:
  static constexpr int kExecutionOrder = -300;
  UpdateHandleA() : UpdateHandle(1) {}
};

class UpdateHandleB final : public UpdateHandle {
 public:
  static constexpr int kExecutionOrder = -200;
  UpdateHandleB() : UpdateHandle(2) {}
};

class UpdateHandleC final : public UpdateHandle {
 public:
  static constexpr int kExecutionOrder = -100;
  UpdateHandleC() : UpdateHandle(3) {}
};

}  // namespace Tavrel
