// The iterator adaptor: a scripted iterator (a C# method with `yield return`) driven from
// native code, and run as an engine routine so that C# routines step with the frame loop.
//
// Each forwarded method ("get_Current", "MoveNext", "Reset", "Dispose") is looked up at most
// once per wrapper, also when missing. A missing one reads as: current none, move-next false,
// reset and dispose do nothing.
//
// Run(iterator) steps the iterator once at the start (the routine runs at once up to its first
// wait) and then once per wait, by what it yielded:
//   null or any other value         the next frame
//   Engine.WaitForSeconds(s)        s seconds of scaled time
//   Engine.WaitForSecondsRealtime(s) s seconds of unscaled time
//   Engine.WaitForEndOfFrame        the end of the frame
//   another iterator                that iterator, run to its end first
// A managed exception inside the iterator ends the routine with the engine's routine failure
// log line, which carries the managed stack trace.
// Thread rules: main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/Routine.h"
#include "engine/script/AdaptHelper.h"
#include "engine/script/ScriptMethod.h"
#include "engine/script/ScriptObject.h"

namespace engine {

class CoroutineAdapter {
 public:
  static std::unique_ptr<CoroutineAdapter> Create(ScriptObject instance);
  explicit CoroutineAdapter(ScriptObject instance);

  ScriptObject Current();
  bool MoveNext();
  void Reset();
  void Dispose();
  // The scripted type's own text form when it defines one, else its full name.
  std::string ToString();

  const ScriptObject& Instance() const { return instance_; }

  // An engine routine that runs the scripted iterator; start it on a behaviour.
  static Routine Run(ScriptObject iterator);

 private:
  ScriptObject instance_;
  ForwardedMethod current_{"get_Current", 0, {}};
  ForwardedMethod moveNext_{"MoveNext", 0, {}};
  ForwardedMethod reset_{"Reset", 0, {}};
  ForwardedMethod dispose_{"Dispose", 0, {}};
  ForwardedMethod toString_{"ToString", 0, {}};
};

}  // namespace engine
