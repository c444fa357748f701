/*
 * Wraps a Mono class so that the host can inspect it, find its methods and create instances. A
 * handle counts as valid only while its domain is alive, and that is tested before Mono sees the
 * class pointer: on an invalid handle queries answer empty or false, the finders return a missing
 * method, and New throws. The finders and New enter the class's domain before they go on. Both
 * finders share one search, which also counts lookups.
 */
#include "engine/script/ScriptClass.h"

#include <atomic>
#include <cstring>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include "DomainState.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptWatchdog.h"

namespace engine {

namespace {

// Counts searches, not methods found. Relaxed order is enough because no other data depends on the
// number.
std::atomic<uint64_t> g_lookups{0};

int ParamCountOf(MonoMethod* m) { return static_cast<int>(mono_signature_get_param_count(mono_method_signature(m))); }

// An explicit interface implementation is named "Interface.Name"; `rank` orders the
// non-generic interfaces first.
bool IsExplicitImplementation(const char* methodName, std::string_view name, int& rank) {
  const size_t length = std::strlen(methodName);
  // Requires at least one character before the dot, so ".ctor" is not taken for an implementation
  // of "ctor". For "Dispose", the 26 characters of "System.IDisposable.Dispose" pass: the ending
  // matches and index 18 holds the dot.
  if (length <= name.size() + 1) return false;
  const std::string_view full(methodName, length);
  if (full.substr(length - name.size()) != name || full[length - name.size() - 1] != '.') return false;
  rank = full.find('<') == std::string_view::npos ? 0 : 1;
  return true;
}

// A plain name match wins at once, even one in a base class over an explicit implementation nearer
// to klass. Only the number of parameters is compared, so among overloads of equal count the first
// one Mono lists is returned.
MonoMethod* Search(MonoClass* klass, std::string_view name, int paramCount, bool inherited) {
  g_lookups.fetch_add(1, std::memory_order_relaxed);
  MonoMethod* explicitMatch = nullptr;
  // Starts above both possible ranks, so the first explicit match is accepted whether it is
  // generic or not.
  int explicitRank = 2;
  for (MonoClass* k = klass; k; k = inherited ? mono_class_get_parent(k) : nullptr) {
    void* iter = nullptr;
    while (MonoMethod* m = mono_class_get_methods(k, &iter)) {
      if (ParamCountOf(m) != paramCount) continue;
      const char* methodName = mono_method_get_name(m);
      if (name == methodName) return m;
      int rank;
      // Once a non-generic match of rank 0 is held nothing can beat it, and the name comparison is
      // skipped. A rank 1 match can still be replaced.
      if (!explicitMatch || explicitRank > 0) {
        if (IsExplicitImplementation(methodName, name, rank) && rank < explicitRank) {
          explicitMatch = m;
          explicitRank = rank;
        }
      }
    }
  }
  return explicitMatch;
}

}  // namespace

ScriptClass::ScriptClass(std::shared_ptr<detail::DomainState> domain, MonoClass* klass)
    : domain_(klass ? std::move(domain) : nullptr), class_(klass) {}

ScriptClass::operator bool() const { return class_ && domain_ && domain_->alive; }

std::string ScriptClass::Namespace() const { return *this ? mono_class_get_namespace(class_) : ""; }
std::string ScriptClass::Name() const { return *this ? mono_class_get_name(class_) : ""; }
std::string ScriptClass::FullName() const { return *this ? detail::ClassFullName(class_) : ""; }

bool ScriptClass::IsValueType() const { return *this && mono_class_is_valuetype(class_); }
bool ScriptClass::IsInterface() const { return *this && (mono_class_get_flags(class_) & MONO_TYPE_ATTR_INTERFACE); }
bool ScriptClass::IsScripted() const { return *this && domain_->IsScripted(class_); }

ScriptClass ScriptClass::Parent() const {
  if (!*this) return {};
  // The root class has no parent; the null Mono returns becomes an empty handle in the
  // constructor.
  return ScriptClass(domain_, mono_class_get_parent(class_));
}

bool ScriptClass::IsAssignableTo(const ScriptClass& other) const {
  // Mono takes the target type first and the source second, the reverse of how this method reads.
  return *this && other && mono_class_is_assignable_from(other.class_, class_);
}

ScriptMethod ScriptClass::FindMethod(std::string_view name, int paramCount) const {
  if (!*this) return ScriptMethod::Missing(FullName(), std::string(name), paramCount);
  detail::EnterDomain(domain_->domain);
  if (MonoMethod* m = Search(class_, name, paramCount, true)) return ScriptMethod(domain_, m);
  return ScriptMethod::Missing(FullName(), std::string(name), paramCount);
}

ScriptMethod ScriptClass::FindOwnMethod(std::string_view name, int paramCount) const {
  if (!*this) return ScriptMethod::Missing(FullName(), std::string(name), paramCount);
  detail::EnterDomain(domain_->domain);
  if (MonoMethod* m = Search(class_, name, paramCount, false)) return ScriptMethod(domain_, m);
  return ScriptMethod::Missing(FullName(), std::string(name), paramCount);
}

ScriptObject ScriptClass::New() const {
  if (!*this) throw ScriptError("instance of a script type that does not exist");
  detail::EnterDomain(domain_->domain);
  // Checked before allocation, because mono_object_new is not meant for types that cannot have
  // instances.
  if (IsInterface() || (mono_class_get_flags(class_) & MONO_TYPE_ATTR_ABSTRACT)) {
    throw ScriptError("script type " + FullName() + " is abstract and cannot be instantiated");
  }
  MonoMethod* ctor = nullptr;
  void* iter = nullptr;
  while (MonoMethod* m = mono_class_get_methods(class_, &iter)) {
    // Looks at the class's own methods only, as constructors are not inherited.
    if (std::strcmp(mono_method_get_name(m), ".ctor") == 0 && ParamCountOf(m) == 0) ctor = m;
  }
  // A value type may lack such a constructor: its zeroed memory is already a valid value, so the
  // call below is skipped.
  if (!ctor && !IsValueType()) throw ScriptError("script type " + FullName() + " has no parameterless constructor");
  MonoObject* object = mono_object_new(domain_->domain, class_);
  if (!object) throw ScriptError("script type " + FullName() + " could not be instantiated");
  // Held before the constructor runs, so a collection during it cannot take the object.
  ScriptObject held(domain_, object);
  if (ctor) {
    MonoObject* failure = nullptr;
    {
      // The inner block ends the watch as soon as the constructor returns, before a failure is
      // turned into a C++ exception.
      const detail::ManagedCallScope watched(ctor);
      mono_runtime_invoke(ctor, object, nullptr, &failure);
    }
    if (failure) detail::ThrowManaged(reinterpret_cast<MonoException*>(failure));
  }
  return held;
}

std::string ScriptClass::FirstHostTypeName() const {
  if (!*this) return {};
  // Base classes are tried before interfaces, and the class itself is not considered here. The
  // walk stops at System.Object, which every class derives from and which would otherwise always
  // be the answer.
  for (MonoClass* k = mono_class_get_parent(class_); k; k = mono_class_get_parent(k)) {
    if (k == mono_get_object_class()) break;
    if (!domain_->IsScripted(k)) return detail::ClassFullName(k);
  }
  // Interfaces of the class and its bases, nearest first.
  for (MonoClass* k = class_; k; k = mono_class_get_parent(k)) {
    void* iter = nullptr;
    while (MonoClass* i = mono_class_get_interfaces(k, &iter)) {
      if (!domain_->IsScripted(i)) return detail::ClassFullName(i);
    }
  }
  return {};
}

// One total for the whole process, across all classes and domains, that is never reset here;
// compare two readings to measure a stretch of work.
uint64_t ScriptClass::MethodLookups() { return g_lookups.load(std::memory_order_relaxed); }

}  // namespace engine
