/*
 * Gives each event that reaches a layer's action a fresh number, and turns that number back into
 * the event's record while the action runs. Forwarding keeps number and record on a shared stack
 * around the call, Get searches that stack, and Pointer narrows what Get finds.
 */
#include "host/HostApiSceneEvents.h"

#include <utility>
#include <vector>

#include "engine/script/NativeMembers.h"

namespace Tavrel {

namespace {

struct InFlight {
  int64_t number;
  engine::BaseEventData* data;
};
// Nested events (an action that makes another event happen) stack.
std::vector<InFlight>& Stack() {
  static std::vector<InFlight> stack;
  return stack;
}
int64_t g_next = 1;

}  // namespace

std::function<void(engine::BaseEventData&)> SceneEvents::Forwarding(engine::ScriptAction<int64_t> action, std::string what) {
  std::function<void(int64_t)> run = engine::MakeHostAction<int64_t>(std::move(action), std::move(what));
  if (!run) return {};
  return [run = std::move(run)](engine::BaseEventData& data) {
    const int64_t number = g_next++;
    Stack().push_back({number, &data});
    // Popping in a destructor, declared after the push, removes exactly this entry even when the
    // action throws.
    struct Pop {
      ~Pop() { Stack().pop_back(); }
    } pop;
    run(number);
  };
}

engine::BaseEventData& SceneEvents::Get(int64_t event) {
  // The result refers to the event itself, so a nested push that regrows the vector leaves it
  // valid.
  for (const InFlight& f : Stack())
    if (f.number == event) return *f.data;
  throw engine::MemberFailure("System.InvalidOperationException",
                              "event " + std::to_string(event) + " is over; keep what the action needs of its data, not the data");
}

engine::PointerEventData& SceneEvents::Pointer(int64_t event) {
  auto* pointer = dynamic_cast<engine::PointerEventData*>(&Get(event));
  if (!pointer) throw engine::MemberFailure("System.InvalidOperationException", "event " + std::to_string(event) + " is not a pointer event");
  return *pointer;
}

}  // namespace Tavrel
