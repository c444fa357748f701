#include "engine/script/NativeMembers.h"

#include <map>
#include <sstream>
#include <stdexcept>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>

#include "DomainState.h"
#include "engine/script/ScriptHost.h"
#include "engine/script/ValueBinders.h"

namespace engine {

// The table. Order does not matter; one entry per native member.
const std::vector<NativeMember>& NativeMembers::All() {
  static const std::vector<NativeMember> table = {
      // The log.
      Member<&ScriptHost::WriteLog>("Engine.Debug", "WriteLog", "type, message, stackTrace"),
      // The main-thread helper's hooks and the script-to-host queue.
      Member<&ScriptHost::HandleAc>("Common.CoroutineHelper", "NativeHandleAc", ""),
      Member<&ScriptHost::PreLoadP>("Common.CoroutineHelper", "NativePreLoadP", "count"),
      Member<&ScriptHost::AddPreLoadFile>("Common.CoroutineHelper", "NativeAddPreLoadFile", "name"),
      Member<&ScriptHost::PreLoadFile>("Common.CoroutineHelper", "NativePreLoadFile", "name, fraction"),
      Member<&ScriptHost::EnqueueScriptToHost>("Common.CommandQueue", "NativeEnqueue", "command"),
      Member<&ScriptHost::ScriptToHostCount>("Common.CommandQueue", "NativeCount", ""),
      // The 3D vector binder.
      Member<&Vector3Binder::Add>("Engine.Vector3Binder", "Add", "a, b, result"),
      Member<&Vector3Binder::Subtract>("Engine.Vector3Binder", "Subtract", "a, b, result"),
      Member<&Vector3Binder::Multiply>("Engine.Vector3Binder", "Multiply", "a, scale, result"),
      Member<&Vector3Binder::Divide>("Engine.Vector3Binder", "Divide", "a, divisor, result"),
      Member<&Vector3Binder::Negate>("Engine.Vector3Binder", "Negate", "a, result"),
      Member<&Vector3Binder::Normalize>("Engine.Vector3Binder", "Normalize", "v"),
      Member<&Vector3Binder::Normalized>("Engine.Vector3Binder", "Normalized", "v, result"),
      Member<&Vector3Binder::Equals>("Engine.Vector3Binder", "AreEqual", "a, b"),
      Member<&Vector3Binder::Dot>("Engine.Vector3Binder", "Dot", "a, b"),
      Member<&Vector3Binder::Distance>("Engine.Vector3Binder", "Distance", "a, b"),
      Member<&Vector3Binder::Cross>("Engine.Vector3Binder", "Cross", "a, b, result"),
      Member<&Vector3Binder::Magnitude>("Engine.Vector3Binder", "Magnitude", "v"),
      Member<&Vector3Binder::SqrMagnitude>("Engine.Vector3Binder", "SqrMagnitude", "v"),
      // The 2D vector binder.
      Member<&Vector2Binder::Add>("Engine.Vector2Binder", "Add", "a, b, result"),
      Member<&Vector2Binder::Subtract>("Engine.Vector2Binder", "Subtract", "a, b, result"),
      Member<&Vector2Binder::Multiply>("Engine.Vector2Binder", "Multiply", "a, scale, result"),
      Member<&Vector2Binder::Divide>("Engine.Vector2Binder", "Divide", "a, divisor, result"),
      Member<&Vector2Binder::Negate>("Engine.Vector2Binder", "Negate", "a, result"),
      Member<&Vector2Binder::Normalized>("Engine.Vector2Binder", "Normalized", "v, result"),
      Member<&Vector2Binder::Equals>("Engine.Vector2Binder", "AreEqual", "a, b"),
      Member<&Vector2Binder::Dot>("Engine.Vector2Binder", "Dot", "a, b"),
      Member<&Vector2Binder::Distance>("Engine.Vector2Binder", "Distance", "a, b"),
      Member<&Vector2Binder::Magnitude>("Engine.Vector2Binder", "Magnitude", "v"),
      Member<&Vector2Binder::SqrMagnitude>("Engine.Vector2Binder", "SqrMagnitude", "v"),
      // The rotation binder.
      Member<&QuaternionBinder::Multiply>("Engine.QuaternionBinder", "Multiply", "a, b, result"),
      Member<&QuaternionBinder::Rotate>("Engine.QuaternionBinder", "Rotate", "q, v, result"),
      Member<&QuaternionBinder::Equals>("Engine.QuaternionBinder", "AreEqual", "a, b"),
      Member<&QuaternionBinder::Dot>("Engine.QuaternionBinder", "Dot", "a, b"),
      Member<&QuaternionBinder::Angle>("Engine.QuaternionBinder", "Angle", "a, b"),
      Member<&QuaternionBinder::Euler>("Engine.QuaternionBinder", "Euler", "x, y, z, result"),
      Member<&QuaternionBinder::EulerAngles>("Engine.QuaternionBinder", "EulerAngles", "q, result"),
      Member<&QuaternionBinder::Slerp>("Engine.QuaternionBinder", "Slerp", "a, b, t, result"),
  };
  return table;
}

namespace detail {

MonoString* NewCurrentString(std::string_view text) { return NewString(mono_domain_get(), text); }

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
  return NativeMember{std::move(className), std::move(name), std::move(decl), function};
}

}  // namespace detail

void NativeMembers::RegisterAll() {
  for (const NativeMember& m : All()) mono_add_internal_call(m.InternalCallName().c_str(), m.function);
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
