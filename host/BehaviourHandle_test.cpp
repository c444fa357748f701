// The per-object frame hooks: registering, suspending, resuming and unregistering them on a
// scene object, stepped frame by frame with exact frame times.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/GameObject.h"
#include "host/BehaviourHandle.h"
#include "host/HandleFuncs.h"

using Common::HandleFuncs;
using Tavrel::BehaviourHandle;
using tavrel::test::EngineHarness;

namespace {

// Each row registers two counting actions, applies its operations in order, then steps one frame
// and compares the counts with the row's.
TEST(BehaviourHandle, HookOperationsDecideWhatEachFrameAndStepCalls) {
  using Op = std::function<void(engine::GameObject*)>;
  const Op inActive = [](engine::GameObject* o) { HandleFuncs::InActiveHandleFunc(o); };
  const Op active = [](engine::GameObject* o) { HandleFuncs::ActiveHandleFunc(o); };
  const Op unRegister = [](engine::GameObject* o) { HandleFuncs::UnRegisterHandleFunc(o); };
  const struct {
    const char* name;
    std::vector<Op> after;  // applied after registering
    int updates, steps;     // calls in one frame of 0.02 s (one physics step)
  } cases[] = {
      {"registered", {}, 1, 1},
      {"suspended", {inActive}, 0, 0},
      {"suspended and resumed", {inActive, active}, 1, 1},
      {"unregistered", {unRegister}, 0, 0},
      {"unregistered, then resumed: nothing left to call", {unRegister, active}, 0, 0},
  };
  for (const auto& c : cases) {
    // A fresh engine per row keeps one row's object and hooks from being stepped in the next.
    EngineHarness h;
    engine::GameObject* obj = engine::GameObject::Create("Glove");
    int updates = 0, steps = 0;
    float frameTime = 0;
    HandleFuncs::RegisterHandleFunc(
        obj,
        [&](float dt) {
          ++updates;
          frameTime = dt;
        },
        [&] { ++steps; });
    for (const Op& op : c.after) op(obj);
    h.StepFrames(1, 0.02);
    EXPECT_EQ(updates, c.updates) << c.name;
    EXPECT_EQ(steps, c.steps) << c.name;
    // Without an update call frameTime keeps its initial 0, so the time is compared only in rows
    // that expect one.
    if (c.updates) {
      EXPECT_FLOAT_EQ(frameTime, 0.02f) << c.name;
    }
    EXPECT_EQ(obj->GetComponents<BehaviourHandle>().size(), 1u) << c.name << ": the component stays, one per object";
  }
}

// Suspending between the two registrations makes both effects visible: a hook left suspended would
// record nothing, and an action that was not replaced would record "first".
TEST(BehaviourHandle, RegisteringAgainReplacesTheActionsAndResumes) {
  EngineHarness h;
  engine::GameObject* obj = engine::GameObject::Create("Glove");
  std::vector<std::string> calls;
  // The nullptr becomes an empty step action, which FixedUpdate has to skip in the frames stepped
  // below.
  HandleFuncs::RegisterHandleFunc(obj, [&](float) { calls.push_back("first"); }, nullptr);
  HandleFuncs::InActiveHandleFunc(obj);
  HandleFuncs::RegisterHandleFunc(obj, [&](float) { calls.push_back("second"); }, nullptr);
  // No frame runs before the second registration, so two frames give exactly two "second" entries.
  h.StepFrames(2, 0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "second"})) << "an empty step action is skipped";
  EXPECT_EQ(obj->GetComponents<BehaviourHandle>().size(), 1u);

  engine::GameObject* bare = engine::GameObject::Create("Bare");
  // On an object without the component, all three operations must do nothing and must not add one.
  for (auto op : {HandleFuncs::ActiveHandleFunc, HandleFuncs::InActiveHandleFunc, HandleFuncs::UnRegisterHandleFunc}) op(bare);
  EXPECT_EQ(bare->GetComponent<BehaviourHandle>(), nullptr) << "only registering adds the component";
  // Registering has to attach a component, so a null object is an error here, while the other
  // operations ignore it.
  EXPECT_THROW(HandleFuncs::RegisterHandleFunc(nullptr, nullptr, nullptr), std::invalid_argument);
}

}  // namespace
