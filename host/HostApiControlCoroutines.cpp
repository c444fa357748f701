// The main-thread helper's operations as the game layer reaches them: named delay functions,
// routines started on the helper (the layer's iterators run through the iterator adaptor), and
// the byte loader. The layer's actions run on the main thread; one that throws is logged with
// its managed trace and counts as run, so the helper's pass and the frame go on. The C# side is
// script/HostApi/ControlCoroutines.cs.
#include <cmath>
#include <string>
#include <vector>

#include "engine/script/CoroutineAdapter.h"
#include "host/HostApiControlParts.h"
#include "scheduling/CoroutineHelper.h"

namespace Tavrel {

namespace {

using Common::CoroutineHelper;
using engine::Member;
using engine::MemberFailure;

CoroutineHelper& Helper() {
  CoroutineHelper* helper = CoroutineHelper::Instance();
  if (!helper) throw MemberFailure("System.InvalidOperationException", "CoroutineHelper: the host has no main-thread helper yet");
  return *helper;
}

void StartDelayFunc(std::string name, bool isLoop, float time, engine::ScriptDelegate ac) {
  if (std::isnan(time)) throw MemberFailure("System.ArgumentException", "CoroutineHelper.StartDelayFunc(\"" + name + "\"): the delay is not a number");
  Helper().StartDelayFunc(name, isLoop, time, engine::MakeHostAction<>(std::move(ac), "delay function \"" + name + "\""));
}

void StopDelayFunc(std::string name) { Helper().StopDelayFunc(name); }

void DoCoroutine(engine::ScriptObject routine) { Helper().DoCoroutine(engine::CoroutineAdapter::Run(std::move(routine))); }

// The body LoadBytes hands the layer's action, while that action runs.
const std::vector<uint8_t>* g_delivered = nullptr;

void LoadBytes(std::string path, engine::ScriptDelegate ac) {
  auto action = engine::MakeHostAction<>(std::move(ac), "LoadBytes action for " + path);
  Helper().LoadBytes(path, [action = std::move(action)](const std::vector<uint8_t>& body) {
    if (!action) return;
    g_delivered = &body;
    action();
    g_delivered = nullptr;
  });
}

std::vector<uint8_t> DeliveredBytes() {
  if (!g_delivered) throw MemberFailure("System.InvalidOperationException", "CoroutineHelper: no loaded bytes are being handed over now");
  return *g_delivered;
}

}  // namespace

std::vector<engine::NativeMember> HostApiCoroutineMembers() {
  return {
      Member<&StartDelayFunc>("Common.CoroutineHelper", "NativeStartDelayFunc", "name, isLoop, time, ac"),
      Member<&StopDelayFunc>("Common.CoroutineHelper", "NativeStopDelayFunc", "name"),
      Member<&DoCoroutine>("Common.CoroutineHelper", "NativeDoCoroutine", "routine"),
      Member<&LoadBytes>("Common.CoroutineHelper", "NativeLoadBytes", "path, ac"),
      Member<&DeliveredBytes>("Common.CoroutineHelper", "NativeDeliveredBytes", ""),
  };
}

}  // namespace Tavrel
