// A managed method, called from native code through a cached unmanaged thunk: the method is
// compiled once into a native entry point, and each call is a plain function call.
//
//   ScriptMethod update = entryClass.FindMethod("UpdateA", 1);
//   update.Call(entryObject, 0.016f);                 // void UpdateA(float)
//   int n = counter.Call<int32_t>(entryObject);       // int Count()
//
// Argument and result types: bool, int32_t, int64_t, float, double, texts (std::string,
// std::string_view, const char*; results as std::string), ScriptObject (any reference type;
// value-type results come boxed), and engine::Vector2, Vector3 and Quaternion (by value).
// The first call with a given set of types checks them against the managed signature and
// throws ScriptError on a mismatch; later calls with the same types cost one comparison.
// An instance call on an empty object fails every time, before any managed code runs.
// A managed exception thrown by the method becomes a ScriptError.
//
// A class's virtual method runs the override of the object's class. An abstract or interface
// method has no body of its own: ResolveFor gives the implementation an object runs, and
// calling it unresolved fails. A method handle that was looked up and not found is empty but
// keeps its name, so calling it fails with a clear message.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include <mono/metadata/object-forward.h>

#include "engine/Math.h"
#include "engine/script/ScriptObject.h"
#include "engine/script/ScriptWatchdog.h"

typedef struct _MonoMethod MonoMethod;
typedef struct _MonoString MonoString;

namespace engine {

class ScriptClass;

namespace detail {

enum class AbiKind : uint8_t { Void, Bool, Int32, Int64, Float, Double, String, Object, Vector2, Vector3, Quaternion };
const char* AbiKindName(AbiKind kind);

constexpr int kMaxCallParams = 10;

// The C++ types of one typed call; its address identifies the set of types.
struct CallSignature {
  bool instance;
  AbiKind result;
  int count;
  AbiKind params[kMaxCallParams];
};

// Texts by their length, NULs kept (ManagedText.cpp). NewString throws TextConversionError
// for bytes that are not UTF-8, StringToUtf8 for a lone surrogate; StringToUtf8Lossy writes
// U+FFFD for it instead (for failure texts, which must always have a form).
MonoString* NewString(MonoDomain* domain, std::string_view text);
std::string StringToUtf8(MonoString* text);
std::string StringToUtf8Lossy(MonoString* text);
MonoObject* BoxValue(DomainState& domain, AbiKind kind, const void* value);
void UnboxValue(MonoObject* boxed, AbiKind kind, void* out, size_t size);
// A managed exception's text, read without running any of its class's overrides.
struct ManagedFailureText {
  std::string text;  // "Type: message ---> Inner: message\n" and the traces
  std::string type;
  std::string message;
  std::string trace;
};
ManagedFailureText DescribeManaged(MonoObject* exception);
[[noreturn]] void ThrowManaged(MonoException* exception);

// The domain the facility last made current. Asking the runtime costs more than a whole
// call; only the facility switches domains, on the main thread, so keeping note is enough.
inline MonoDomain* g_currentDomain = nullptr;
void SwitchDomain(MonoDomain* domain);
inline void EnterDomain(MonoDomain* domain) {
  if (g_currentDomain != domain) SwitchDomain(domain);
}

// How each C++ type crosses into a thunk call and back.
template <class T>
struct Abi;

template <>
struct Abi<void> {
  static constexpr AbiKind kind = AbiKind::Void;
  using type = void;
};

template <>
struct Abi<bool> {
  static constexpr AbiKind kind = AbiKind::Bool;
  using type = uint8_t;
  static type To(DomainState&, bool v) { return v ? 1 : 0; }
  static bool From(const std::shared_ptr<DomainState>&, type v) { return v != 0; }
};

template <class T, AbiKind K>
struct PlainAbi {
  static constexpr AbiKind kind = K;
  using type = T;
  static type To(DomainState&, T v) { return v; }
  static T From(const std::shared_ptr<DomainState>&, type v) { return v; }
};
template <>
struct Abi<int32_t> : PlainAbi<int32_t, AbiKind::Int32> {};
template <>
struct Abi<int64_t> : PlainAbi<int64_t, AbiKind::Int64> {};
template <>
struct Abi<float> : PlainAbi<float, AbiKind::Float> {};
template <>
struct Abi<double> : PlainAbi<double, AbiKind::Double> {};

MonoDomain* DomainOf(DomainState& state);

template <>
struct Abi<std::string_view> {
  static constexpr AbiKind kind = AbiKind::String;
  using type = MonoString*;
  static type To(DomainState& s, std::string_view v) { return NewString(DomainOf(s), v); }
};
template <>
struct Abi<const char*> : Abi<std::string_view> {};
template <>
struct Abi<std::string> : Abi<std::string_view> {
  static std::string From(const std::shared_ptr<DomainState>&, type v) { return StringToUtf8(v); }
};

template <>
struct Abi<ScriptObject> {
  static constexpr AbiKind kind = AbiKind::Object;
  using type = MonoObject*;
  static type To(DomainState&, const ScriptObject& v) { return v.Raw(); }
  static ScriptObject From(const std::shared_ptr<DomainState>& s, type v) { return ScriptObject(s, v); }
};

template <class T, AbiKind K>
struct ValueAbi {
  static constexpr AbiKind kind = K;
  using type = MonoObject*;  // thunks take and give value types boxed
  static type To(DomainState& s, const T& v) { return BoxValue(s, K, &v); }
  static T From(const std::shared_ptr<DomainState>&, type v) {
    T out{};
    UnboxValue(v, K, &out, sizeof out);
    return out;
  }
};
template <>
struct Abi<Vector2> : ValueAbi<Vector2, AbiKind::Vector2> {};
template <>
struct Abi<Vector3> : ValueAbi<Vector3, AbiKind::Vector3> {};
template <>
struct Abi<Quaternion> : ValueAbi<Quaternion, AbiKind::Quaternion> {};

template <bool Instance, class R, class... A>
inline constexpr CallSignature kSignature{Instance, Abi<R>::kind, int(sizeof...(A)), {Abi<A>::kind...}};

}  // namespace detail

class ScriptMethod {
 public:
  ScriptMethod() = default;
  // A found method of a domain.
  ScriptMethod(std::shared_ptr<detail::DomainState> domain, MonoMethod* method);
  // A method that was looked up and not found: empty, but it names what was asked for.
  static ScriptMethod Missing(std::string className, std::string name, int paramCount);

  explicit operator bool() const { return method_ != nullptr; }
  MonoMethod* Raw() const { return method_; }
  const std::string& Name() const { return name_; }
  int ParamCount() const { return paramCount_; }
  bool IsStatic() const;
  // "HotFixDomain.HFHotFixMgr.UpdateA(1)"
  std::string Describe() const;
  ScriptClass DeclaringClass() const;
  // The override of this method that `self` runs (the method itself when not virtual).
  ScriptMethod ResolveFor(const ScriptObject& self) const;

  // True when an instance call with these C++ types fits the managed signature; otherwise
  // false, with `why` (if given) naming both. An empty method fits nothing.
  template <class R = void, class... A>
  bool Accepts(std::string* why = nullptr) const {
    return Fits(detail::kSignature<true, R, std::decay_t<const A>...>, why);
  }

  // Calls an instance method on `self`.
  template <class R = void, class... A>
  R Call(const ScriptObject& self, const A&... args) const {
    return Dispatch<R, true, std::decay_t<const A>...>(self.Raw(), args...);
  }
  // Calls a static method.
  template <class R = void, class... A>
  R CallStatic(const A&... args) const {
    return Dispatch<R, false, std::decay_t<const A>...>(nullptr, args...);
  }

  // Calls through the runtime's general invocation, with any argument types: reference
  // parameters take the objects as they are, value-type parameters take boxed values. The
  // result is boxed for value types and empty for void. Slower than Call.
  ScriptObject Invoke(const ScriptObject& self, std::span<const ScriptObject> args = {}) const;

 private:
  bool Fits(const detail::CallSignature& signature, std::string* why) const;
  // Checks a call of these types on `self` (throws ScriptError when it may not run) and gives the thunk.
  void* Prepare(const detail::CallSignature& signature, MonoObject* self) const;

  template <class R, bool Instance, class... A>
  R Dispatch(MonoObject* self, const A&... args) const {
    static_assert(sizeof...(A) <= detail::kMaxCallParams, "too many arguments for a script call");
    constexpr const detail::CallSignature& signature = detail::kSignature<Instance, R, A...>;
    // Marked from the start: making the thunk runs the runtime's compiler on the method.
    const detail::ManagedCallScope watched(method_);
    void* thunk = thunk_;
    // A call on an empty object goes through the full check too, which rejects it.
    if (checked_ != &signature || !core_->alive || (Instance && !self)) [[unlikely]] thunk = Prepare(signature, self);
    detail::EnterDomain(monoDomain_);
    detail::DomainState& state = *domain_;
    MonoException* exception = nullptr;
    using Result = typename detail::Abi<R>::type;
    if constexpr (Instance) {
      using Fn = Result (*)(MonoObject*, typename detail::Abi<A>::type..., MonoException**);
      if constexpr (std::is_void_v<R>) {
        reinterpret_cast<Fn>(thunk)(self, detail::Abi<A>::To(state, args)..., &exception);
        if (exception) detail::ThrowManaged(exception);
      } else {
        Result r = reinterpret_cast<Fn>(thunk)(self, detail::Abi<A>::To(state, args)..., &exception);
        if (exception) detail::ThrowManaged(exception);
        return detail::Abi<R>::From(domain_, r);
      }
    } else {
      using Fn = Result (*)(typename detail::Abi<A>::type..., MonoException**);
      if constexpr (std::is_void_v<R>) {
        reinterpret_cast<Fn>(thunk)(detail::Abi<A>::To(state, args)..., &exception);
        if (exception) detail::ThrowManaged(exception);
      } else {
        Result r = reinterpret_cast<Fn>(thunk)(detail::Abi<A>::To(state, args)..., &exception);
        if (exception) detail::ThrowManaged(exception);
        return detail::Abi<R>::From(domain_, r);
      }
    }
  }

  std::shared_ptr<detail::DomainState> domain_;
  detail::DomainCore* core_ = nullptr;
  MonoDomain* monoDomain_ = nullptr;
  MonoMethod* method_ = nullptr;
  std::string className_;
  std::string name_;
  int paramCount_ = 0;
  mutable void* thunk_ = nullptr;
  mutable const detail::CallSignature* checked_ = nullptr;
};

}  // namespace engine
