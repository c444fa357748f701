#include "engine/script/NativeMembers.h"

#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "DomainState.h"
#include "engine/script/ScriptHost.h"
#include "engine/script/ServiceHost.h"
#include "engine/script/ValueBinders.h"
#include "SceneObjectMembers.h"

namespace engine {

namespace {

// The engine's own entries. Order does not matter; one entry per native member.
const std::vector<NativeMember>& EngineMembers() {
  static const std::vector<NativeMember> table = {
      // The log: any thread may write to it.
      Member<&ScriptHost::WriteLog, MemberThreads::Any>("Engine.Debug", "WriteLog", "type, message, stackTrace"),
      // The main-thread helper's hooks and the script-to-host queue.
      Member<&ScriptHost::HandleAc>("Common.CoroutineHelper", "NativeHandleAc", ""),
      Member<&ScriptHost::PreLoadP>("Common.CoroutineHelper", "NativePreLoadP", "count"),
      Member<&ScriptHost::AddPreLoadFile>("Common.CoroutineHelper", "NativeAddPreLoadFile", "name"),
      Member<&ScriptHost::PreLoadFile>("Common.CoroutineHelper", "NativePreLoadFile", "name, fraction"),
      Member<&ScriptHost::EnqueueScriptToHost>("Common.CommandQueue", "NativeEnqueue", "command"),
      Member<&ScriptHost::ScriptToHostCount>("Common.CommandQueue", "NativeCount", ""),
      // The log and video services (the host installs their port).
      Member<&ServiceHost::HasLogCollector>("Tavrel.HotFixMgr", "NativeHasLogCollector", ""),
      Member<&ServiceHost::WarmupVideoId>("Tavrel.HotFixMgr", "NativeWarmupVideo", ""),
      Member<&ServiceHost::UserName>("Tavrel.LogCollector", "NativeGetUserName", ""),
      Member<&ServiceHost::SetUserName>("Tavrel.LogCollector", "NativeSetUserName", "name"),
      Member<&ServiceHost::MediaPlayerCount>("Tavrel.MediaPlayerMgr", "NativeCount", ""),
      Member<&ServiceHost::SetMediaPlayer>("Tavrel.MediaPlayerAdaptor", "NativeSetMediaPlayer", "index, transform"),
      Member<&ServiceHost::Open>("Tavrel.MediaPlayerAdaptor", "NativeOpen", "index, path, autoPlay"),
      Member<&ServiceHost::Play>("Tavrel.MediaPlayerAdaptor", "NativePlay", "index"),
      Member<&ServiceHost::Pause>("Tavrel.MediaPlayerAdaptor", "NativePause", "index"),
      Member<&ServiceHost::Stop>("Tavrel.MediaPlayerAdaptor", "NativeStop", "index"),
      Member<&ServiceHost::Seek>("Tavrel.MediaPlayerAdaptor", "NativeSeek", "index, d"),
      Member<&ServiceHost::SetLoop>("Tavrel.MediaPlayerAdaptor", "NativeSetLoop", "index, loop"),
      Member<&ServiceHost::SetVolume>("Tavrel.MediaPlayerAdaptor", "NativeSetVolume", "index, value"),
      Member<&ServiceHost::SetPlayRate>("Tavrel.MediaPlayerAdaptor", "NativeSetPlayRate", "index, rate"),
      Member<&ServiceHost::GetCurrentTime>("Tavrel.MediaPlayerAdaptor", "NativeGetCurrentTime", "index"),
      Member<&ServiceHost::IsPlaying>("Tavrel.MediaPlayerAdaptor", "NativeIsPlaying", "index"),
      Member<&ServiceHost::ForceDispose>("Tavrel.MediaPlayerAdaptor", "NativeForceDispose", "index"),
      Member<&ServiceHost::SetPlayerHook>("Tavrel.MediaPlayerAdaptor", "NativeSetHook", "index, hook, action"),
      Member<&ServiceHost::SetOrientationAction>("Tavrel.MediaPlayerMgr", "NativeSetOrientationAction", "action"),
      Member<&ServiceHost::StreamingAssetsPath, MemberThreads::Any>("Engine.Application", "NativeStreamingAssetsPath", ""),
      // The value binders: plain math on the caller's values, safe on any thread.
      // The 3D vector binder.
      Member<&Vector3Binder::Add, MemberThreads::Any>("Engine.Vector3Binder", "Add", "a, b, result"),
      Member<&Vector3Binder::Subtract, MemberThreads::Any>("Engine.Vector3Binder", "Subtract", "a, b, result"),
      Member<&Vector3Binder::Multiply, MemberThreads::Any>("Engine.Vector3Binder", "Multiply", "a, scale, result"),
      Member<&Vector3Binder::Divide, MemberThreads::Any>("Engine.Vector3Binder", "Divide", "a, divisor, result"),
      Member<&Vector3Binder::Negate, MemberThreads::Any>("Engine.Vector3Binder", "Negate", "a, result"),
      Member<&Vector3Binder::Normalize, MemberThreads::Any>("Engine.Vector3Binder", "Normalize", "v"),
      Member<&Vector3Binder::Normalized, MemberThreads::Any>("Engine.Vector3Binder", "Normalized", "v, result"),
      Member<&Vector3Binder::Equals, MemberThreads::Any>("Engine.Vector3Binder", "AreEqual", "a, b"),
      Member<&Vector3Binder::Dot, MemberThreads::Any>("Engine.Vector3Binder", "Dot", "a, b"),
      Member<&Vector3Binder::Distance, MemberThreads::Any>("Engine.Vector3Binder", "Distance", "a, b"),
      Member<&Vector3Binder::Cross, MemberThreads::Any>("Engine.Vector3Binder", "Cross", "a, b, result"),
      Member<&Vector3Binder::Magnitude, MemberThreads::Any>("Engine.Vector3Binder", "Magnitude", "v"),
      Member<&Vector3Binder::SqrMagnitude, MemberThreads::Any>("Engine.Vector3Binder", "SqrMagnitude", "v"),
      // The 2D vector binder.
      Member<&Vector2Binder::Add, MemberThreads::Any>("Engine.Vector2Binder", "Add", "a, b, result"),
      Member<&Vector2Binder::Subtract, MemberThreads::Any>("Engine.Vector2Binder", "Subtract", "a, b, result"),
      Member<&Vector2Binder::Multiply, MemberThreads::Any>("Engine.Vector2Binder", "Multiply", "a, scale, result"),
      Member<&Vector2Binder::Divide, MemberThreads::Any>("Engine.Vector2Binder", "Divide", "a, divisor, result"),
      Member<&Vector2Binder::Negate, MemberThreads::Any>("Engine.Vector2Binder", "Negate", "a, result"),
      Member<&Vector2Binder::Normalized, MemberThreads::Any>("Engine.Vector2Binder", "Normalized", "v, result"),
      Member<&Vector2Binder::Equals, MemberThreads::Any>("Engine.Vector2Binder", "AreEqual", "a, b"),
      Member<&Vector2Binder::Dot, MemberThreads::Any>("Engine.Vector2Binder", "Dot", "a, b"),
      Member<&Vector2Binder::Distance, MemberThreads::Any>("Engine.Vector2Binder", "Distance", "a, b"),
      Member<&Vector2Binder::Magnitude, MemberThreads::Any>("Engine.Vector2Binder", "Magnitude", "v"),
      Member<&Vector2Binder::SqrMagnitude, MemberThreads::Any>("Engine.Vector2Binder", "SqrMagnitude", "v"),
      // The rotation binder.
      Member<&QuaternionBinder::Multiply, MemberThreads::Any>("Engine.QuaternionBinder", "Multiply", "a, b, result"),
      Member<&QuaternionBinder::Rotate, MemberThreads::Any>("Engine.QuaternionBinder", "Rotate", "q, v, result"),
      Member<&QuaternionBinder::Equals, MemberThreads::Any>("Engine.QuaternionBinder", "AreEqual", "a, b"),
      Member<&QuaternionBinder::Dot, MemberThreads::Any>("Engine.QuaternionBinder", "Dot", "a, b"),
      Member<&QuaternionBinder::Angle, MemberThreads::Any>("Engine.QuaternionBinder", "Angle", "a, b"),
      Member<&QuaternionBinder::Euler, MemberThreads::Any>("Engine.QuaternionBinder", "Euler", "x, y, z, result"),
      Member<&QuaternionBinder::EulerAngles, MemberThreads::Any>("Engine.QuaternionBinder", "EulerAngles", "q, result"),
      Member<&QuaternionBinder::Slerp, MemberThreads::Any>("Engine.QuaternionBinder", "Slerp", "a, b, t, result"),
  };
  return table;
}

// The engine's entries followed by every section added.
std::vector<NativeMember>& Combined() {
  static std::vector<NativeMember> all = [] {
    std::vector<NativeMember> entries = EngineMembers();
    const std::vector<NativeMember>& objects = SceneObjectMembers();
    entries.insert(entries.end(), objects.begin(), objects.end());
    return entries;
  }();
  return all;
}

// The internal-call name and function of every entry of the table, for the check that a name
// is in it once.
std::unordered_map<std::string, const void*>& Known() {
  static std::unordered_map<std::string, const void*> known = [] {
    std::unordered_map<std::string, const void*> names;
    for (const NativeMember& m : Combined()) names.emplace(m.InternalCallName(), m.function);
    return names;
  }();
  return known;
}
bool g_registered = false;

}  // namespace

const std::vector<NativeMember>& NativeMembers::All() { return Combined(); }

void NativeMembers::AddSection(const std::vector<NativeMember>& entries) {
  std::vector<NativeMember>& all = Combined();
  std::unordered_map<std::string, const void*>& known = Known();
  for (const NativeMember& m : entries) {
    std::string name = m.InternalCallName();
    const auto [it, added] = known.emplace(name, m.function);
    if (!added) {
      if (it->second != m.function) throw std::logic_error("native member " + name + " is in the table twice");
      continue;
    }
    all.push_back(m);
    if (g_registered) mono_add_internal_call(name.c_str(), m.function);
  }
}

namespace detail {

MonoString* NewCurrentString(std::string_view text) { return NewString(mono_domain_get(), text); }

MonoArray* NewCurrentRefArray(const std::vector<int64_t>& ids) {
  MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int64_class(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) mono_array_set(array, int64_t, i, ids[i]);
  return array;
}

namespace {
// `object` held in the caller's domain; `what` names it in the failure.
ScriptObject InCurrentDomain(MonoObject* object, const char* what) {
  std::shared_ptr<DomainState> domain = CurrentDomainState();
  if (!domain) throw std::runtime_error(std::string(what) + " handed over from outside the game layer's domain");
  return ScriptObject(std::move(domain), object);
}
}  // namespace

ScriptDelegate CurrentDelegate(MonoObject* action) {
  if (!action) return {};
  return ScriptDelegate(InCurrentDomain(action, "a delegate"));
}

ScriptObject CurrentObject(MonoObject* object) { return InCurrentDomain(object, "an object"); }

std::span<uint8_t> ByteArrayBytes(MonoArray* array) {
  MonoClass* element = mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
  if (element != mono_get_byte_class()) throw MemberFailure("System.ArgumentException", "a byte array was expected");
  const size_t length = mono_array_length(array);
  return {reinterpret_cast<uint8_t*>(mono_array_addr_with_size(array, 1, 0)), length};
}

MonoArray* NewCurrentByteArray(std::span<const uint8_t> bytes) {
  MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), bytes.size());
  if (!array) throw std::runtime_error("no memory for a byte array of " + std::to_string(bytes.size()) + " bytes");
  if (!bytes.empty()) std::memcpy(mono_array_addr_with_size(array, 1, 0), bytes.data(), bytes.size());
  return array;
}

void CopyArray(MonoArray* array, size_t elementSize, void* (*grow)(void* out, size_t count), void* out) {
  const size_t count = mono_array_length(array);
  if (count == 0) return;
  std::memcpy(grow(out, count), mono_array_addr_with_size(array, static_cast<int>(elementSize), 0), count * elementSize);
}

MonoObject* DelegateResult(const ScriptDelegate& d) {
  if (!d) return nullptr;
  const std::shared_ptr<DomainState> current = CurrentDomainState();
  return current && current == d.Object().Domain() ? d.Object().Raw() : nullptr;
}

namespace {
std::thread::id g_scriptMainThread;

// "Common.CommandQueue.NativeEnqueue", from the table entry of an entry point.
const NativeMember* MemberOf(const void* function) {
  for (const NativeMember& m : NativeMembers::All())
    if (m.function == function) return &m;
  return nullptr;
}

std::string MemberName(const NativeMember* m) { return m ? m->className + "." + m->name : std::string("a native member"); }
}  // namespace

void SetScriptMainThread() { g_scriptMainThread = std::this_thread::get_id(); }
bool OnScriptMainThread() { return std::this_thread::get_id() == g_scriptMainThread; }

MonoException* RefusedFailure(const void* function, const IcallRefused& refused) {
  const NativeMember* m = MemberOf(function);
  if (refused.why == IcallFailure::WrongThread) {
    const std::string text = MemberName(m) + " may be called from the main thread only; the game layer called it from another thread";
    return mono_get_exception_invalid_operation(text.c_str());
  }
  const std::string parameter = m && refused.argument < static_cast<int>(m->paramNames.size())
                                    ? m->paramNames[static_cast<size_t>(refused.argument)]
                                    : "argument " + std::to_string(refused.argument + 1);
  return mono_get_exception_argument_null(parameter.c_str());
}

MonoException* NamedFailure(const char* managedType, const char* message) {
  const std::string_view full(managedType);
  const size_t dot = full.rfind('.');
  const std::string ns(dot == std::string_view::npos ? std::string_view("System") : full.substr(0, dot));
  const std::string name(dot == std::string_view::npos ? full : full.substr(dot + 1));
  return mono_exception_from_name_msg(mono_get_corlib(), ns.c_str(), name.c_str(), message);
}

MonoException* TextFailure(const void* function, const char* message) {
  const std::string text = MemberName(MemberOf(function)) + ": " + message;
  return mono_get_exception_argument(nullptr, text.c_str());
}

NativeMember MakeMember(std::string className, std::string name, std::string_view paramNames, MemberAccess access,
                        const char* resultType, const std::vector<std::string>& paramTypes, const void* function) {
  std::vector<std::string> names;
  std::string current;
  for (char c : paramNames) {
    if (c == ',') {
      names.push_back(current);
      current.clear();
    } else if (c != ' ') {
      current += c;
    }
  }
  if (!current.empty()) names.push_back(current);
  if (names.size() != paramTypes.size()) {
    throw std::logic_error("native member " + className + "::" + name + " has " + std::to_string(paramTypes.size()) +
                           " parameters but names " + std::to_string(names.size()));
  }
  std::string decl = access == MemberAccess::Public ? "public" : "internal";
  decl += std::string(" static extern ") + resultType + " " + name + "(";
  for (size_t i = 0; i < names.size(); ++i) decl += (i ? ", " : "") + paramTypes[i] + " " + names[i];
  decl += ");";
  return NativeMember{std::move(className), std::move(name), std::move(decl), function, std::move(names)};
}

}  // namespace detail

void NativeMembers::RegisterAll() {
  for (const NativeMember& m : All()) mono_add_internal_call(m.InternalCallName().c_str(), m.function);
  g_registered = true;
}

std::string NativeMembers::CSharpDeclarations() {
  // namespace -> class -> declarations, so each class is one partial declaration.
  std::map<std::string, std::map<std::string, std::vector<std::string>>> grouped;
  for (const NativeMember& m : All()) {
    const auto [ns, cls] = detail::SplitFullName(m.className);
    grouped[ns][cls].push_back(m.declaration);
  }
  std::ostringstream out;
  out << "// Generated by hostapi_gen from the native member table of the engine's script facility.\n"
         "// Do not edit: add an entry to the table instead.\n"
         "using System.Runtime.CompilerServices;\n";
  for (const auto& [ns, classes] : grouped) {
    out << "\nnamespace " << ns << " {\n";
    for (const auto& [cls, decls] : classes) {
      out << "  partial class " << cls << " {\n";
      for (const std::string& d : decls) out << "    [MethodImpl(MethodImplOptions.InternalCall)]\n    " << d << "\n";
      out << "  }\n";
    }
    out << "}\n";
  }
  return out.str();
}

}  // namespace engine
