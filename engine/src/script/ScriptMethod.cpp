/*
 * Calls managed methods from C++ after checking the arguments against the managed signature. There
 * are two paths: Prepare checks a native call signature and returns a compiled thunk that is kept
 * for reuse, while Invoke takes wrapped script objects and goes through the runtime's general
 * invoke. Both throw a ScriptError when the method is missing or its domain is unloaded. A method
 * that was not found is still a usable value, which can name itself in that error.
 */
#include "engine/script/ScriptMethod.h"

#include <cstring>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include "DomainState.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptError.h"

namespace engine {

namespace detail {

const char* AbiKindName(AbiKind kind) {
  switch (kind) {
    case AbiKind::Void: return "void";
    case AbiKind::Bool: return "bool";
    case AbiKind::Int32: return "int";
    case AbiKind::Int64: return "long";
    case AbiKind::Float: return "float";
    case AbiKind::Double: return "double";
    case AbiKind::String: return "string";
    case AbiKind::Object: return "object";
    // These three double as full managed class names: Matches compares them with the parameter's
    // class, so a changed text would stop the type from matching.
    case AbiKind::Vector2: return "Engine.Vector2";
    case AbiKind::Vector3: return "Engine.Vector3";
    case AbiKind::Quaternion: return "Engine.Quaternion";
  }
  return "?";
}

MonoDomain* DomainOf(DomainState& state) { return state.domain; }

void SwitchDomain(MonoDomain* domain) {
  mono_domain_set(domain, false);
  // Mirrors the runtime's own setting, so the two have to change together.
  g_currentDomain = domain;
}

// Works for the vector and quaternion kinds; for any other, ValueClass throws.
MonoObject* BoxValue(DomainState& domain, AbiKind kind, const void* value) {
  return mono_value_box(domain.domain, domain.ValueClass(kind), const_cast<void*>(value));
}

void UnboxValue(MonoObject* boxed, AbiKind kind, void* out, size_t size) {
  if (!boxed) throw ScriptError(std::string("a script call gave no ") + AbiKindName(kind));
  // Copies `size` bytes unchecked, so the native type must have the layout of the managed value.
  std::memcpy(out, mono_object_unbox(boxed), size);
}

}  // namespace detail

namespace {

// Whether a managed type is what a C++ type of `kind` crosses as.
bool Matches(MonoType* type, detail::AbiKind kind, bool isResult) {
  using detail::AbiKind;
  // A by-reference parameter takes an address, not a value, so no kind matches it.
  if (mono_type_is_byref(type)) return false;
  const int t = mono_type_get_type(type);
  switch (kind) {
    case AbiKind::Void: return t == MONO_TYPE_VOID;
    case AbiKind::Bool: return t == MONO_TYPE_BOOLEAN;
    case AbiKind::Int32: return t == MONO_TYPE_I4;
    case AbiKind::Int64: return t == MONO_TYPE_I8;
    case AbiKind::Float: return t == MONO_TYPE_R4;
    case AbiKind::Double: return t == MONO_TYPE_R8;
    case AbiKind::String: return t == MONO_TYPE_STRING;
    // An int result therefore fits Object, but an int parameter does not.
    case AbiKind::Object:
      // Results of any type but void come as objects (value types boxed).
      return mono_type_is_reference(type) || (isResult && t != MONO_TYPE_VOID && t != MONO_TYPE_PTR);
    case AbiKind::Vector2:
    case AbiKind::Vector3:
    case AbiKind::Quaternion:
      return t == MONO_TYPE_VALUETYPE && detail::ClassFullName(mono_class_from_mono_type(type)) == detail::AbiKindName(kind);
  }
  return false;
}

std::string ManagedSignatureText(MonoMethodSignature* sig) {
  std::string text = "(";
  void* iter = nullptr;
  bool first = true;
  while (MonoType* p = mono_signature_get_params(sig, &iter)) {
    if (!first) text += ", ";
    first = false;
    char* name = mono_type_get_name(p);
    text += name ? name : "?";
    // The runtime allocates each name for the caller, who must free it with mono_free.
    mono_free(name);
  }
  char* ret = mono_type_get_name(mono_signature_get_return_type(sig));
  text += std::string(") -> ") + (ret ? ret : "?");
  mono_free(ret);
  return text;
}

// One int and one float without a result read "(int, float) -> void".
std::string NativeSignatureText(const detail::CallSignature& s) {
  std::string text = "(";
  for (int i = 0; i < s.count; ++i) text += std::string(i ? ", " : "") + detail::AbiKindName(s.params[i]);
  return text + ") -> " + detail::AbiKindName(s.result);
}

}  // namespace

ScriptMethod::ScriptMethod(std::shared_ptr<detail::DomainState> domain, MonoMethod* method)
    : domain_(std::move(domain)), method_(method) {
  // Plain copies of pointers reached through `domain_`, which keeps the state itself alive.
  core_ = domain_.get();
  monoDomain_ = domain_->domain;
  // Class and method name are copied as text, so Describe still works after the domain and its
  // metadata are gone.
  className_ = detail::ClassFullName(mono_method_get_class(method));
  name_ = mono_method_get_name(method);
  paramCount_ = static_cast<int>(mono_signature_get_param_count(mono_method_signature(method)));
}

// Leaves `method_` and `domain_` null, so every use has to test `method_` before it touches the
// domain.
ScriptMethod ScriptMethod::Missing(std::string className, std::string name, int paramCount) {
  ScriptMethod m;
  m.className_ = std::move(className);
  m.name_ = std::move(name);
  m.paramCount_ = paramCount;
  return m;
}

bool ScriptMethod::IsStatic() const { return method_ && !mono_signature_is_instance(mono_method_signature(method_)); }

std::string ScriptMethod::Describe() const {
  return className_ + "." + name_ + "(" + std::to_string(paramCount_) + ")";
}

ScriptClass ScriptMethod::DeclaringClass() const {
  if (!method_) return {};
  return ScriptClass(domain_, mono_method_get_class(method_));
}

ScriptMethod ScriptMethod::ResolveFor(const ScriptObject& self) const {
  // With nothing to resolve, the method is returned as it is, and the later call reports what is
  // wrong.
  if (!method_ || !self || !domain_->alive) return *this;
  // Finds the override that the object's own class supplies, as a virtual call in managed code
  // would.
  MonoMethod* resolved = mono_object_get_virtual_method(self.Raw(), method_);
  return resolved && resolved != method_ ? ScriptMethod(domain_, resolved) : *this;
}

bool ScriptMethod::Fits(const detail::CallSignature& signature, std::string* why) const {
  auto refuse = [why](std::string text) {
    // Each reason starts with a space because callers append it to Describe, as in "ToAxisData(7)
    // does not exist".
    if (why) *why = std::move(text);
    return false;
  };
  if (!method_) return refuse(" does not exist");
  MonoMethodSignature* sig = mono_method_signature(method_);
  const bool instance = mono_signature_is_instance(sig);
  if (instance != signature.instance) {
    return refuse(instance ? " is an instance method, called as static" : " is static, called on an object");
  }
  // The count is compared first, so the loop below cannot step past the end of the managed
  // parameter list.
  bool ok = static_cast<int>(mono_signature_get_param_count(sig)) == signature.count &&
            Matches(mono_signature_get_return_type(sig), signature.result, true);
  void* iter = nullptr;
  for (int i = 0; ok && i < signature.count; ++i) ok = Matches(mono_signature_get_params(sig, &iter), signature.params[i], false);
  if (!ok) return refuse(" takes " + ManagedSignatureText(sig) + ", called with " + NativeSignatureText(signature));
  return true;
}

void* ScriptMethod::Prepare(const detail::CallSignature& signature, MonoObject* self) const {
  if (!method_) {
    throw ScriptError("script method " + Describe() + " does not exist");
  }
  // Comes before any look at the method itself, whose metadata goes away with the domain.
  if (!domain_->alive) {
    throw ScriptError("script method " + Describe() + " called after its script domain \"" + domain_->name + "\" was unloaded");
  }
  uint32_t implFlags = 0;
  // An abstract method has no body to compile.
  if (mono_method_get_flags(method_, &implFlags) & MONO_METHOD_ATTR_ABSTRACT) {
    throw ScriptError("script method " + Describe() + " is abstract: resolve it for the object first (ResolveFor)");
  }
  std::string why;
  if (!Fits(signature, &why)) throw ScriptError("script method " + Describe() + why);
  if (signature.instance && !self) throw ScriptError("script method " + Describe() + " called on an empty object");
  // Compiled on the first call, inside the method's own domain, and reused afterwards.
  if (!thunk_) {
    detail::EnterDomain(domain_->domain);
    thunk_ = mono_method_get_unmanaged_thunk(method_);
    if (!thunk_) throw ScriptError("script method " + Describe() + " could not be compiled");
  }
  // Keeps the address and not a copy, so the signature has to stay in place as long as this method
  // is used. It is set only after every check has passed.
  checked_ = &signature;
  return thunk_;
}

ScriptObject ScriptMethod::Invoke(const ScriptObject& self, std::span<const ScriptObject> args) const {
  if (!method_) throw ScriptError("script method " + Describe() + " does not exist");
  if (!domain_->alive) {
    throw ScriptError("script method " + Describe() + " called after its script domain \"" + domain_->name + "\" was unloaded");
  }
  MonoMethodSignature* sig = mono_method_signature(method_);
  if (mono_signature_is_instance(sig) && !self) throw ScriptError("script method " + Describe() + " called on an empty object");
  if (static_cast<int>(args.size()) != paramCount_) {
    throw ScriptError("script method " + Describe() + " called with " + std::to_string(args.size()) + " arguments");
  }
  std::vector<void*> params(args.size());
  void* iter = nullptr;
  for (size_t i = 0; i < args.size(); ++i) {
    MonoType* type = mono_signature_get_params(sig, &iter);
    // References are passed as the object pointer itself, values as a pointer to their data.
    if (mono_type_is_reference(type) || mono_type_is_byref(type)) {
      params[i] = args[i].Raw();
      continue;
    }
    // A value-type parameter takes the value inside a box of its own type.
    MonoClass* expected = mono_class_from_mono_type(type);
    // The class must be exactly the same, as nothing is converted: a boxed int is refused for a
    // long parameter.
    if (!args[i] || mono_object_get_class(args[i].Raw()) != expected) {
      throw ScriptError("script method " + Describe() + ": argument " + std::to_string(i + 1) + " is not a boxed " +
                        detail::ClassFullName(expected));
    }
    // Points into the box, which `args` must keep alive until the call returns.
    params[i] = mono_object_unbox(args[i].Raw());
  }
  detail::EnterDomain(domain_->domain);
  MonoObject* failure = nullptr;
  MonoObject* result = nullptr;
  {
    const detail::ManagedCallScope watched(method_);
    // Runs exactly this method without a virtual lookup; use ResolveFor first to reach an
    // override.
    result = mono_runtime_invoke(method_, self.Raw(), params.data(), &failure);
  }
  // Managed exceptions come back through `failure`, and are rethrown as native ones after the
  // watched scope has closed.
  if (failure) detail::ThrowManaged(reinterpret_cast<MonoException*>(failure));
  // A void method gives null here, and a value-type result arrives boxed.
  return ScriptObject(domain_, result);
}

}  // namespace engine
