/*
 * Finds script methods by name and parameter count and keeps them for later calls.
 * MyAdaptor::Invoke turns an index into a record of the list from GetAdaptMethods, and
 * AdaptHelper::GetMethod fills that record on its first use. ForwardedMethod and ScriptedTextForm
 * also remember a failed search.
 */
#include "engine/script/AdaptHelper.h"

#include "ScriptedText.h"
#include "engine/script/ScriptError.h"

namespace engine {

namespace detail {

std::string ScriptedTextForm(const ScriptObject& instance, ScriptMethod& cached, bool& looked) {
  const ScriptClass type = instance.Class();
  if (!looked) {
    looked = true;
    // The walk ends at the first class that is not scripted, so a type without its own ToString
    // gives its full name.
    for (ScriptClass k = type; k && k.IsScripted(); k = k.Parent()) {
      cached = k.FindOwnMethod("ToString", 0);
      if (cached) break;
    }
  }
  return cached ? cached.Call<std::string>(instance) : type.FullName();
}

}  // namespace detail

const ScriptMethod& ForwardedMethod::For(const ScriptObject& instance) {
  if (!looked) {
    looked = true;
    method = instance.Class().FindMethod(name, paramCount);
  }
  return method;
}

const ScriptMethod& AdaptHelper::GetMethod(const ScriptClass& type, AdaptMethod& m) {
  if (m.Method) return m.Method;
  ScriptMethod found = type.FindMethod(m.Name, m.ParamCount);
  // A failed search leaves the record empty, so each later call searches and throws again.
  if (!found) {
    throw ScriptError("can't find the method: " + type.FullName() + "." + m.Name + ":" + type.FirstHostTypeName() +
                      ", paramCount=" + std::to_string(m.ParamCount));
  }
  m.Method = std::move(found);
  return m.Method;
}

ScriptObject MyAdaptor::Invoke(int32_t index, std::span<const ScriptObject> args) {
  if (!_methodsListed) {
    _methods = GetAdaptMethods();
    _methodsListed = true;
  }
  if (index < 0 || index >= static_cast<int32_t>(_methods.size())) {
    throw ScriptError("adaptor of " + _instance.Class().FullName() + " has no forwarded method " + std::to_string(index));
  }
  // _methods is filled once, above, so the reference stays valid through the call.
  return AdaptHelper::GetMethod(_instance.Class(), _methods[index]).Invoke(_instance, args);
}

}  // namespace engine
