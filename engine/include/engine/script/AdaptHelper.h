// Native wrappers around scripted objects that native machinery drives (the routine runner,
// the task machinery, the message codec): AdaptHelper finds the scripted methods a wrapper
// forwards to, and MyAdaptor is the base of the wrappers that forward by index into a list of
// such methods, each looked up once.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptMethod.h"
#include "engine/script/ScriptObject.h"

namespace engine {

class AdaptHelper {
 public:
  // One forwarded method: its name, parameter count, and the method once found.
  struct AdaptMethod {
    std::string Name;
    int32_t ParamCount = 0;
    ScriptMethod Method;
  };

  // `m.Method` if already found; otherwise looks it up on `type` and keeps it there (the
  // result refers to `m.Method`). Throws ScriptError "can't find the method:
  // {type}.{name}:{host type}, paramCount={count}" when the type has no such method
  // ({host type}: ScriptClass::FirstHostTypeName).
  static const ScriptMethod& GetMethod(const ScriptClass& type, AdaptMethod& m);
};

// A method a wrapper forwards to, looked up on the instance's type at most once, also when
// the type has none (then it stays empty).
struct ForwardedMethod {
  const char* name;
  int paramCount;
  ScriptMethod method;
  bool looked = false;
  const ScriptMethod& For(const ScriptObject& instance);
};

class MyAdaptor {
 public:
  virtual ~MyAdaptor() = default;
  const ScriptObject& Instance() const { return _instance; }

  // Finds `_methods[index]` on the instance's type (once) and calls it with `args`.
  ScriptObject Invoke(int32_t index, std::span<const ScriptObject> args = {});

 protected:
  explicit MyAdaptor(ScriptObject instance) : _instance(std::move(instance)) {}
  // The forwarded methods, in index order; asked once, at the first Invoke.
  virtual std::vector<AdaptHelper::AdaptMethod> GetAdaptMethods() const = 0;

  ScriptObject _instance;
  std::vector<AdaptHelper::AdaptMethod> _methods;

 private:
  bool _methodsListed = false;
};

}  // namespace engine
