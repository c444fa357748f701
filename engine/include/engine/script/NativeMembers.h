// The one table of native members that managed code reaches through internal calls. Each entry
// names a C# static method ("Namespace.Class", name, parameter names) and the C++ function
// behind it; the C# declaration is generated from the function's C++ type, so the two sides
// cannot disagree. ScriptRuntime::Start registers every entry with the runtime, and the build
// compiles the generated declarations (hostapi_gen) into the host API assembly. Adding a
// member is one entry in the table (NativeMembers.cpp), plus a C# wrapper when the member
// should look different to the game layer.
//
// C++ parameter types and their C# forms: bool, int32_t (int), int64_t (long), uint64_t
// (ulong), float, double, std::string / const std::string& (string, converted by its length: NULs are kept),
// const T& (ref T, read), T& (ref T, read and written), T* (out T, written) for T =
// float (see ValueName<float>), engine::Vector2, Vector3, Quaternion, Color, Color32, Rect, ScriptDelegate (System.Action; null gives an empty
// holder, so a member can take null as "clear"), ScriptAction<A...> (System.Action<A...>) and
// ScriptFunc<R> (System.Func<R>) for A and R among the types above, std::vector<T> (T[], a
// copy) for T = Color32 and the value types above; T* for a scene object or component type T
// (long: the object's reference, see SceneRefs.h; null is refused) and OrNull<T> (the same,
// null allowed); std::span<const uint8_t> (byte[], read) and std::span<uint8_t> (byte[], read
// and written in place; both valid during the call only, null refused); ScriptObject (object:
// any managed reference, held by the member as long as it keeps the holder; null refused).
// Results: void, bool, int32_t, int64_t, uint64_t, float, double, std::string,
// std::vector<uint8_t> (a new byte[]), a delegate type above (the delegate held; null for
// none), T* of a scene object or component type (its reference; 0 for null) and
// std::vector<T*> of them (long[]).
//
// Members from the folders above the engine are sections added to the table by the host
// (AddSection), before or after the runtime starts; the generator prints every section.
//
// What reaches the managed caller instead of the member's work:
//   a null reference argument (a text, or a ref/out value reached through reflection)
//                                             System.ArgumentNullException naming the parameter
//   a text with a lone surrogate              System.ArgumentException
//   a call of a main-thread member from another thread
//                                             System.InvalidOperationException
//   a destroyed scene object or component     System.ObjectDisposedException
//   a reference of another kind than expected System.ArgumentException
//   a MemberFailure thrown by the member      the exception type it names, with its message
//   an engine::WrongThreadError thrown by the member (a main-thread entry point of the host
//   that it called refused the thread)        System.InvalidOperationException, same message
//   a C++ exception thrown by the member      System.Exception with the same message
// Thread rules: a member is main-thread only (the default: it touches host state that only the
// main thread may touch) or, marked MemberThreads::Any, safe on any thread (the log, pure math).
// The check runs in every build, before the member's arguments are read.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <mono/metadata/object-forward.h>

#include "engine/MainThread.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/script/SceneRefs.h"
#include "engine/script/ScriptDelegate.h"
#include "engine/script/ScriptError.h"
#include "engine/ui/UIVertex.h"

typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;

namespace engine {

enum class MemberAccess { Internal, Public };

// Thrown by a native member to fail in its managed caller with the exception type named
// ("System.ArgumentOutOfRangeException") and the message given.
class MemberFailure : public std::runtime_error {
 public:
  MemberFailure(const char* managedType, const std::string& message) : std::runtime_error(message), type_(managedType) {}
  const char* ManagedType() const { return type_; }

 private:
  const char* type_;
};
enum class MemberThreads { Main, Any };

struct NativeMember {
  std::string className;    // C# class with its namespace: "Engine.Debug"
  std::string name;         // C# method name: "WriteLog"
  std::string declaration;  // "internal static extern void WriteLog(int type, string message)"
  const void* function = nullptr;
  std::vector<std::string> paramNames;
  // The name the runtime binds it under: "Engine.Debug::WriteLog".
  std::string InternalCallName() const { return className + "::" + name; }
};

namespace detail {

// The thread that started the runtime: the only one main-thread members serve.
bool OnScriptMainThread();
void SetScriptMainThread();

// Why a member did not run, raised in the managed caller with the member's name.
enum class IcallFailure { NullArgument, WrongThread };
struct IcallRefused {
  IcallFailure why;
  int argument;  // 0-based, for NullArgument
};
// The managed exception for a refused call of the member whose entry point is `function`.
MonoException* RefusedFailure(const void* function, const IcallRefused& refused);
MonoException* TextFailure(const void* function, const char* message);

MonoException* HostFailure(const char* message);
// The managed exception of a MemberFailure or a refused scene reference.
MonoException* NamedFailure(const char* managedType, const char* message);
// Throws `exception` in the managed caller of the running native member. It runs no C++
// destructors of the frames it leaves, so nothing that needs one may be alive then.
[[noreturn]] void RaiseManaged(MonoException* exception);
std::string StringToUtf8(MonoString* text);
MonoString* NewCurrentString(std::string_view text);
// A managed long[] of these references.
MonoArray* NewCurrentRefArray(const std::vector<int64_t>& ids);
// A holder of the managed caller's delegate (empty for null).
ScriptDelegate CurrentDelegate(MonoObject* action);
// A holder of a managed object of the caller's domain.
ScriptObject CurrentObject(MonoObject* object);
// The bytes of a managed byte[] (valid while the call runs), and a new byte[] of the current
// domain holding `bytes`.
std::span<uint8_t> ByteArrayBytes(MonoArray* array);
MonoArray* NewCurrentByteArray(std::span<const uint8_t> bytes);

// How each C++ parameter type crosses from managed code.
template <class T>
struct IcallArg;

template <class T>
struct IcallPlain {
  using type = T;
  static bool IsNull(type) { return false; }
  static T From(type v) { return v; }
};
template <>
struct IcallArg<int32_t> : IcallPlain<int32_t> {
  static constexpr const char* cs = "int";
};
template <>
struct IcallArg<int64_t> : IcallPlain<int64_t> {
  static constexpr const char* cs = "long";
};
template <>
struct IcallArg<uint64_t> : IcallPlain<uint64_t> {
  static constexpr const char* cs = "ulong";
};
template <>
struct IcallArg<float> : IcallPlain<float> {
  static constexpr const char* cs = "float";
};
template <>
struct IcallArg<double> : IcallPlain<double> {
  static constexpr const char* cs = "double";
};
template <>
struct IcallArg<bool> {
  using type = uint8_t;
  static constexpr const char* cs = "bool";
  static bool IsNull(type) { return false; }
  static bool From(type v) { return v != 0; }
};
template <>
struct IcallArg<std::string> {
  using type = MonoString*;
  static constexpr const char* cs = "string";
  static bool IsNull(type v) { return v == nullptr; }
  static std::string From(type v) { return StringToUtf8(v); }
};
template <>
struct IcallArg<const std::string&> : IcallArg<std::string> {};

template <>
struct IcallArg<ScriptDelegate> {
  using type = MonoObject*;
  static constexpr const char* cs = "global::System.Action";
  static bool IsNull(type) { return false; }
  static ScriptDelegate From(type v) { return CurrentDelegate(v); }
};

template <>
struct IcallArg<std::span<uint8_t>> {
  using type = MonoArray*;
  static constexpr const char* cs = "byte[]";
  static bool IsNull(type v) { return v == nullptr; }
  static std::span<uint8_t> From(type v) { return ByteArrayBytes(v); }
};
template <>
struct IcallArg<std::span<const uint8_t>> : IcallArg<std::span<uint8_t>> {};

template <>
struct IcallArg<ScriptObject> {
  using type = MonoObject*;
  static constexpr const char* cs = "object";
  static bool IsNull(type v) { return v == nullptr; }
  static ScriptObject From(type v) { return CurrentObject(v); }
};

template <class T>
struct ValueName;
template <>
struct ValueName<Vector2> {
  static constexpr const char* cs = "global::Engine.Vector2";
};
template <>
struct ValueName<Vector3> {
  static constexpr const char* cs = "global::Engine.Vector3";
};
template <>
struct ValueName<Quaternion> {
  static constexpr const char* cs = "global::Engine.Quaternion";
};
template <>
struct ValueName<Color> {
  static constexpr const char* cs = "global::Engine.Color";
};
template <>
struct ValueName<Rect> {
  static constexpr const char* cs = "global::Engine.Rect";
};
template <>
struct ValueName<Color32> {
  static constexpr const char* cs = "global::Engine.Color32";
};
// A float by reference (ref float): the interpreter calls a member whose parameters are all
// integers, references and refs straight, and one with a float parameter through a slower
// general path, so a member called many times a frame may take its floats this way.
template <>
struct ValueName<float> {
  static constexpr const char* cs = "float";
};

// The elements of a managed array of a value type, copied out (`elementSize` bytes each).
void CopyArray(MonoArray* array, size_t elementSize, void* (*grow)(void* out, size_t count), void* out);

// An array of a value type (Engine.Color32[] ...) crosses as a copy of its elements.
template <class T>
  requires requires { ValueName<T>::cs; }
struct IcallArg<std::vector<T>> {
  using type = MonoArray*;
  static inline const std::string cs = std::string(ValueName<T>::cs) + "[]";
  static bool IsNull(type v) { return v == nullptr; }
  static std::vector<T> From(type v) {
    std::vector<T> out;
    CopyArray(v, sizeof(T), [](void* o, size_t n) -> void* {
      auto& list = *static_cast<std::vector<T>*>(o);
      list.resize(n);
      return list.data();
    }, &out);
    return out;
  }
};
template <class T>
struct IcallArg<const std::vector<T>&> : IcallArg<std::vector<T>> {};

template <class T>
  requires requires { ValueName<T>::cs; }
struct IcallArg<const T&> {
  using type = const T*;
  static inline const std::string cs = std::string("ref ") + ValueName<T>::cs;
  static bool IsNull(type v) { return v == nullptr; }
  static const T& From(type v) { return *v; }
};
template <class T>
  requires requires { ValueName<T>::cs; }
struct IcallArg<T&> {
  using type = T*;
  static inline const std::string cs = std::string("ref ") + ValueName<T>::cs;
  static bool IsNull(type v) { return v == nullptr; }
  static T& From(type v) { return *v; }
};
template <class T>
  requires requires { ValueName<T>::cs; }
struct IcallArg<T*> {
  using type = T*;
  static inline const std::string cs = std::string("out ") + ValueName<T>::cs;
  static bool IsNull(type v) { return v == nullptr; }
  static T* From(type v) { return v; }
};

// The C# name of a type a typed delegate passes or gives.
template <class T>
struct DelegateTypeName {
  static inline const std::string cs = IcallArg<T>::cs;
};
template <class T>
  requires requires { ValueName<T>::cs; }
struct DelegateTypeName<T> {
  static inline const std::string cs = ValueName<T>::cs;
};

template <class... A>
struct IcallArg<ScriptAction<A...>> {
  using type = MonoObject*;
  static inline const std::string cs = [] {
    std::string name = "global::System.Action<";
    ((name += DelegateTypeName<A>::cs + ", "), ...);
    name.resize(name.size() - 2);
    return name + ">";
  }();
  static bool IsNull(type) { return false; }
  static ScriptAction<A...> From(type v) { return ScriptAction<A...>(CurrentDelegate(v)); }
};
template <class R>
struct IcallArg<ScriptFunc<R>> {
  using type = MonoObject*;
  static inline const std::string cs = "global::System.Func<" + DelegateTypeName<R>::cs + ">";
  static bool IsNull(type) { return false; }
  static ScriptFunc<R> From(type v) { return ScriptFunc<R>(CurrentDelegate(v)); }
};

// Scene objects and components cross as their reference (SceneRefs).
template <class T>
  requires std::is_base_of_v<Object, T>
struct IcallArg<T*> {
  using type = int64_t;
  static constexpr const char* cs = "long";
  static bool IsNull(type v) { return v == 0; }
  static T* From(type v) { return &SceneRefs::Get<T>(v); }
};
template <class T>
  requires std::is_base_of_v<Object, T>
struct IcallArg<OrNull<T>> {
  using type = int64_t;
  static constexpr const char* cs = "long";
  static bool IsNull(type) { return false; }
  static OrNull<T> From(type v) { return OrNull<T>{v == 0 ? nullptr : &SceneRefs::Get<T>(v)}; }
};

template <class T>
struct IcallResult {
  using type = T;
  static constexpr const char* cs = IcallArg<T>::cs;
  static type To(T v) { return v; }
};
template <>
struct IcallResult<void> {
  using type = void;
  static constexpr const char* cs = "void";
};
template <>
struct IcallResult<bool> {
  using type = uint8_t;
  static constexpr const char* cs = "bool";
  static type To(bool v) { return v ? 1 : 0; }
};
template <>
struct IcallResult<std::string> {
  using type = MonoString*;
  static constexpr const char* cs = "string";
  static type To(const std::string& v) { return NewCurrentString(v); }
};

template <>
struct IcallResult<std::vector<uint8_t>> {
  using type = MonoArray*;
  static constexpr const char* cs = "byte[]";
  static type To(const std::vector<uint8_t>& v) { return NewCurrentByteArray(v); }
};

// A delegate the host holds, given back as the managed delegate (null when empty, or when it
// belongs to another domain than the caller's).
MonoObject* DelegateResult(const ScriptDelegate& d);
template <class D>
  requires std::is_base_of_v<ScriptDelegate, D>
struct IcallResult<D> {
  using type = MonoObject*;
  static inline const std::string cs = IcallArg<D>::cs;
  static type To(const D& v) { return DelegateResult(v); }
};

// Scene objects and components as an array of their references.
template <class T>
  requires std::is_base_of_v<Object, T>
struct IcallResult<std::vector<T*>> {
  using type = MonoArray*;
  static constexpr const char* cs = "long[]";
  static type To(const std::vector<T*>& objects) {
    std::vector<int64_t> ids;
    ids.reserve(objects.size());
    for (T* object : objects) ids.push_back(SceneRefs::Export(object));
    return NewCurrentRefArray(ids);
  }
};

template <class T>
  requires std::is_base_of_v<Object, T>
struct IcallResult<T*> {
  using type = int64_t;
  static constexpr const char* cs = "long";
  static type To(T* v) { return SceneRefs::Export(v); }
};

template <auto Fn, MemberThreads Threads, class Sig = decltype(Fn)>
struct IcallEntry;

template <auto Fn, MemberThreads Threads, class R, class... A>
struct IcallEntry<Fn, Threads, R (*)(A...)> {
  using NativeResult = R;
  using Result = typename IcallResult<R>::type;

  static Result Call(typename IcallArg<A>::type... args) {
    return Run(std::index_sequence_for<A...>{}, args...);
  }

  template <size_t... I>
  static Result Run(std::index_sequence<I...>, typename IcallArg<A>::type... args) {
    MonoException* failure = nullptr;
    const void* self = reinterpret_cast<const void*>(&Call);
    try {
      if (Threads == MemberThreads::Main && !OnScriptMainThread()) throw IcallRefused{IcallFailure::WrongThread, 0};
      // The first null reference argument, in parameter order.
      int null = -1;
      ((null < 0 && IcallArg<A>::IsNull(args) ? null = int(I) : 0), ...);
      if (null >= 0) throw IcallRefused{IcallFailure::NullArgument, null};
      if constexpr (std::is_void_v<R>) {
        Fn(IcallArg<A>::From(args)...);
        return;
      } else {
        return IcallResult<R>::To(Fn(IcallArg<A>::From(args)...));
      }
    } catch (const IcallRefused& refused) {
      failure = RefusedFailure(self, refused);
    } catch (const TextConversionError& e) {
      failure = TextFailure(self, e.what());
    } catch (const SceneRefError& e) {
      failure = NamedFailure(e.Gone() ? "System.ObjectDisposedException" : "System.ArgumentException", e.what());
    } catch (const MemberFailure& e) {
      failure = NamedFailure(e.ManagedType(), e.what());
    } catch (const WrongThreadError& e) {
      failure = NamedFailure("System.InvalidOperationException", e.what());
    } catch (const std::exception& e) {
      failure = HostFailure(e.what());
    } catch (...) {
      failure = HostFailure("unknown failure");
    }
    RaiseManaged(failure);
  }

  static std::vector<std::string> ParamTypes() { return {std::string(IcallArg<A>::cs)...}; }
};

NativeMember MakeMember(std::string className, std::string name, std::string_view paramNames, MemberAccess access,
                        const char* resultType, const std::vector<std::string>& paramTypes, const void* function);

}  // namespace detail

// One table entry: the C++ function `Fn` as the C# static method `name` of `className`;
// `paramNames` lists the C# parameter names, comma-separated.
template <auto Fn, MemberThreads Threads = MemberThreads::Main>
NativeMember Member(std::string className, std::string name, std::string_view paramNames,
                    MemberAccess access = MemberAccess::Internal) {
  using Entry = detail::IcallEntry<Fn, Threads>;
  return detail::MakeMember(std::move(className), std::move(name), paramNames, access,
                            std::string(detail::IcallResult<typename Entry::NativeResult>::cs).c_str(), Entry::ParamTypes(),
                            reinterpret_cast<const void*>(&Entry::Call));
}

class NativeMembers {
 public:
  // Every entry: the engine's own, then the sections added, in the order added.
  static const std::vector<NativeMember>& All();
  // Adds a section of entries from a folder above the engine; each InternalCallName may be
  // added once (a second section with the same entries is ignored entry by entry, another
  // function under a name already taken throws std::logic_error). After the runtime started
  // the section is registered at once. Main thread only.
  static void AddSection(const std::vector<NativeMember>& entries);
  // Binds every entry with the runtime; ScriptRuntime::Start does it once.
  static void RegisterAll();
  // The C# declarations of every entry, grouped into partial classes by namespace and class.
  static std::string CSharpDeclarations();
};

}  // namespace engine
