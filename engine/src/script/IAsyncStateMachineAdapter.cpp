/*
 * Forwards native calls to the script object the adapter holds, finding the script methods through
 * members kept beside it; when MoveNext or SetStateMachine gets a method that tests false, the
 * call does nothing and reports nothing.
 */
#include "engine/script/IAsyncStateMachineAdapter.h"

#include "ScriptedText.h"
#include "engine/script/ScriptClass.h"

namespace engine {

std::unique_ptr<IAsyncStateMachineAdapter> IAsyncStateMachineAdapter::Create(ScriptObject instance) {
  return std::make_unique<IAsyncStateMachineAdapter>(std::move(instance));
}

IAsyncStateMachineAdapter::IAsyncStateMachineAdapter(ScriptObject instance) : instance_(std::move(instance)) {}

void IAsyncStateMachineAdapter::MoveNext() {
  if (const ScriptMethod& m = moveNext_.For(instance_)) m.Invoke(instance_);
}

void IAsyncStateMachineAdapter::SetStateMachine(const ScriptObject& stateMachine) {
  // The span presents the caller's single object as a one-element argument list without copying
  // it.
  if (const ScriptMethod& m = setStateMachine_.For(instance_)) m.Invoke(instance_, std::span<const ScriptObject>(&stateMachine, 1));
}

std::string IAsyncStateMachineAdapter::ToString() {
  return detail::ScriptedTextForm(instance_, toString_.method, toString_.looked);
}

}  // namespace engine
