// The async adaptor: a scripted asynchronous state machine driven by native task machinery.
// "MoveNext" and "SetStateMachine" are each looked up at most once per wrapper, also when
// missing; a missing one makes the call do nothing.
// Thread rules: main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/script/AdaptHelper.h"
#include "engine/script/ScriptMethod.h"
#include "engine/script/ScriptObject.h"

namespace engine {

class IAsyncStateMachineAdapter {
 public:
  static std::unique_ptr<IAsyncStateMachineAdapter> Create(ScriptObject instance);
  explicit IAsyncStateMachineAdapter(ScriptObject instance);

  void MoveNext();
  void SetStateMachine(const ScriptObject& stateMachine);
  // The scripted type's own text form when it defines one, else its full name.
  std::string ToString();

  const ScriptObject& Instance() const { return instance_; }

 private:
  ScriptObject instance_;
  ForwardedMethod moveNext_{"MoveNext", 0, {}};
  ForwardedMethod setStateMachine_{"SetStateMachine", 1, {}};
  ForwardedMethod toString_{"ToString", 0, {}};
};

}  // namespace engine
