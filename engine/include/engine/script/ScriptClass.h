// A managed type of a script domain: its names, method lookup by name and parameter count,
// and instantiation with the parameterless constructor.
// Thread rules: main thread only. A class reads as empty once its domain is unloaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <mono/metadata/object-forward.h>

#include "engine/script/ScriptMethod.h"
#include "engine/script/ScriptObject.h"

typedef struct _MonoClass MonoClass;

namespace engine {

class ScriptClass {
 public:
  ScriptClass() = default;
  ScriptClass(std::shared_ptr<detail::DomainState> domain, MonoClass* klass);

  explicit operator bool() const;
  MonoClass* Raw() const { return class_; }
  const std::shared_ptr<detail::DomainState>& Domain() const { return domain_; }

  std::string Namespace() const;
  std::string Name() const;
  // "HotFixDomain.HFHotFixMgr"
  std::string FullName() const;
  bool IsValueType() const;
  bool IsInterface() const;
  // Defined in an assembly loaded as part of the game layer (not the host API or the platform).
  bool IsScripted() const;
  ScriptClass Parent() const;
  // True when a value of this class can be used as one of `other` (same, derived, implements).
  bool IsAssignableTo(const ScriptClass& other) const;

  // The method `name` taking `paramCount` parameters, declared on this class or inherited
  // from a base; empty when there is none. A method the class implements explicitly for an
  // interface ("System.Collections.IEnumerator.get_Current") is found under its short name
  // when the class has no method of that name itself; non-generic interfaces come first.
  ScriptMethod FindMethod(std::string_view name, int paramCount) const;
  // The same, only among the methods this class itself declares.
  ScriptMethod FindOwnMethod(std::string_view name, int paramCount) const;

  // A new instance made by the parameterless constructor. Throws ScriptError when the class
  // has none, or with the managed exception the constructor threw.
  ScriptObject New() const;

  // Full name of the nearest host base class other than System.Object, or else of the first
  // host interface the class implements, or else empty. "Host" means not scripted.
  std::string FirstHostTypeName() const;

  // How many by-name method lookups ran in this process (for tests of lookup caching).
  static uint64_t MethodLookups();

  bool operator==(const ScriptClass& other) const { return class_ == other.class_; }

 private:
  std::shared_ptr<detail::DomainState> domain_;
  MonoClass* class_ = nullptr;
};

}  // namespace engine
