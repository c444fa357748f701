// Presses the consent screen's agree buttons and the size prompt's confirm button through the
// pointer, as a user would: whenever one is up, the pointer moves to its middle, presses and
// lets go in the next frame, then waits a few frames for the screen to answer. For runs with
// no one at the screen (headless, or pictures only); each press is logged.
// Thread rules: main thread, as an engine system.
#pragma once

#include "engine/Engine.h"
#include "engine/Math.h"

namespace Tavrel {

class ConsentPresser : public engine::EngineSystem {
 public:
  // Frames between a release and the next look for a button.
  static constexpr int kSettleFrames = 10;

  void OnInput() override;

  int Presses() const { return presses_; }

 private:
  bool pressed_ = false;
  int wait_ = 0;
  int presses_ = 0;
};

}  // namespace Tavrel
