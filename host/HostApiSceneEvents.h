// The event records the interface hands to a layer's event-trigger actions, reachable from
// managed code while the action runs: each record in flight has a number, and the managed side
// copies what it needs of it (position, delta, button, the objects it entered, pressed and
// drags...) before the action runs; marking it used is written back. A number whose event is
// over names nothing, so no record outlives its event.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/script/ScriptDelegate.h"
#include "engine/ui/EventData.h"

namespace Tavrel {

class SceneEvents {
 public:
  // The host action that runs `action` with the number of each event it is called with.
  static std::function<void(engine::BaseEventData&)> Forwarding(engine::ScriptAction<int64_t> action, std::string what);
  // The record of an event in flight; throws MemberFailure (InvalidOperationException) once
  // the event is over.
  static engine::BaseEventData& Get(int64_t event);
  static engine::PointerEventData& Pointer(int64_t event);
};

}  // namespace Tavrel
