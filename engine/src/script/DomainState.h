// The facility's own view of a script domain, shared by every holder, class and method of it.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>

#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptMethod.h"
#include "engine/script/ScriptObject.h"

namespace engine::detail {

struct DomainState : DomainCore {
  struct Assembly {
    std::string fileName;
    MonoImage* image = nullptr;
    ScriptAssemblyRole role = ScriptAssemblyRole::Layer;
  };

  std::string name;
  uint64_t serial = 0;
  std::vector<Assembly> assemblies;
  // Every holder of an object of this domain, released at unload.
  ScriptObject* holders = nullptr;
  int holderCount = 0;
  // Classes the facility itself uses, found on first use.
  MonoClass* valueClasses[3] = {};
  // The classes the routine runner tells yielded values apart by: the host API's wait
  // classes and System.Collections.IEnumerator (as FindClass finds it); null for any the
  // domain lacks. Found again after each assembly load.
  struct YieldClasses {
    MonoClass* waitForSeconds = nullptr;
    MonoClass* waitForSecondsRealtime = nullptr;
    MonoClass* waitForEndOfFrame = nullptr;
    MonoClass* enumerator = nullptr;
  };
  YieldClasses yieldClasses;
  bool yieldClassesFound = false;

  // The class with this full name in the loaded assemblies, then the core library; null if none.
  MonoClass* FindClass(std::string_view fullName) const;
  // The host API's class for a value kind (Vector2, Vector3, Quaternion); throws ScriptError
  // when the host API assembly is not loaded in this domain.
  MonoClass* ValueClass(AbiKind kind);
  // The class with this full name in the host API assemblies (the last one loaded that has
  // it); null if none.
  MonoClass* HostClass(std::string_view fullName) const;
  const YieldClasses& Yields();
  bool IsScripted(MonoClass* klass) const;

  void Link(ScriptObject* holder);
  void Unlink(ScriptObject* holder);
  // Frees every holder's handle; returns how many there were.
  int ReleaseHolders();
};

// The state of the loaded domain the runtime is in now; null when it is none of ours (the root
// domain, or one unloaded).
std::shared_ptr<DomainState> CurrentDomainState();

// Splits "A.B.Name" into "A.B" and "Name".
std::pair<std::string, std::string> SplitFullName(std::string_view fullName);
std::string ClassFullName(MonoClass* klass);

}  // namespace engine::detail
