/*
 * Runs a scripted iterator as an engine routine. Run steps it with MoveNext, reads Current after
 * each step that returns true, and waits according to what KindOf makes of the value. Methods are
 * looked up through ForwardedMethod on first use, and a missing one does nothing or gives an empty
 * result.
 */
#include "engine/script/CoroutineAdapter.h"

#include "DomainState.h"
#include "ScriptedText.h"
#include "engine/script/ScriptClass.h"

namespace engine {

namespace {

enum class YieldKind { NextFrame, Seconds, RealSeconds, EndOfFrame, Nested };

YieldKind KindOf(const ScriptObject& yielded) {
  // Both a yielded null and a missing Current arrive here as an empty object.
  if (!yielded) return YieldKind::NextFrame;
  const ScriptClass type = yielded.Class();
  const detail::DomainState::YieldClasses& classes = yielded.Domain()->Yields();
  // The wait classes themselves only, not classes derived from them.
  if (type.Raw() == classes.waitForSeconds) return YieldKind::Seconds;
  if (type.Raw() == classes.waitForSecondsRealtime) return YieldKind::RealSeconds;
  if (type.Raw() == classes.waitForEndOfFrame) return YieldKind::EndOfFrame;
  const ScriptClass enumerator(yielded.Domain(), classes.enumerator);
  // Any other value, such as a boxed number, waits one frame.
  return type.IsAssignableTo(enumerator) ? YieldKind::Nested : YieldKind::NextFrame;
}

}  // namespace

std::unique_ptr<CoroutineAdapter> CoroutineAdapter::Create(ScriptObject instance) {
  return std::make_unique<CoroutineAdapter>(std::move(instance));
}

CoroutineAdapter::CoroutineAdapter(ScriptObject instance) : instance_(std::move(instance)) {}

ScriptObject CoroutineAdapter::Current() {
  const ScriptMethod& m = current_.For(instance_);
  return m ? m.Call<ScriptObject>(instance_) : ScriptObject();
}

bool CoroutineAdapter::MoveNext() {
  const ScriptMethod& m = moveNext_.For(instance_);
  // A missing MoveNext reads as finished, so Run ends at once and does not loop for ever.
  return m ? m.Call<bool>(instance_) : false;
}

void CoroutineAdapter::Reset() {
  if (const ScriptMethod& m = reset_.For(instance_)) m.Call(instance_);
}

void CoroutineAdapter::Dispose() {
  if (const ScriptMethod& m = dispose_.For(instance_)) m.Call(instance_);
}

std::string CoroutineAdapter::ToString() { return detail::ScriptedTextForm(instance_, toString_.method, toString_.looked); }

Routine CoroutineAdapter::Run(ScriptObject iterator) {
  // The adapter lives in the coroutine frame, so the iterator is held until that frame is
  // destroyed.
  CoroutineAdapter it(std::move(iterator));
  while (it.MoveNext()) {
    ScriptObject yielded = it.Current();
    switch (KindOf(yielded)) {
      case YieldKind::NextFrame:
        co_await NextFrame{};
        break;
      case YieldKind::Seconds:
        co_await WaitForSeconds(yielded.Field<float>("seconds"));
        break;
      case YieldKind::RealSeconds:
        co_await WaitForRealSeconds(yielded.Field<float>("seconds"));
        break;
      case YieldKind::EndOfFrame:
        co_await EndOfFrame{};
        break;
      case YieldKind::Nested:
        // The yielded iterator runs to its end before the outer one is stepped again.
        co_await Run(std::move(yielded));
        break;
    }
  }
}

}  // namespace engine
