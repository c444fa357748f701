// Managed exceptions turned into ScriptErrors, and native failures raised as managed ones.
//
// The failure text is built from the exception's own fields (type, _message, inner
// exceptions) and the core library's trace formatter, called without virtual dispatch: no
// override the game layer wrote (ToString, Message, StackTrace) runs on this path, so an
// exception whose ToString never returns cannot hang the host.
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/object.h>

#include "DomainState.h"
#include "engine/script/NativeMembers.h"
#include "engine/script/ScriptError.h"

namespace engine::detail {

namespace {

// Inner exceptions followed, at most; a deeper chain (or a cycle a layer made through
// reflection) is cut with a note.
constexpr int kMaxInnerDepth = 16;

MonoObject* ReadObjectField(MonoObject* exception, const char* name) {
  MonoClassField* field = mono_class_get_field_from_name(mono_get_exception_class(), name);
  if (!field) return nullptr;
  MonoObject* value = nullptr;
  mono_field_get_value(exception, field, &value);
  return value;
}

// The message as stored; the core library's default text when none was given.
std::string MessageOf(MonoObject* exception, const std::string& type) {
  MonoObject* message = ReadObjectField(exception, "_message");
  if (!message) return "Exception of type '" + type + "' was thrown.";
  return StringToUtf8Lossy(reinterpret_cast<MonoString*>(message));
}

// The managed frames, by the core library's own getter (System.Exception.StackTrace, called
// as that method and not as an override); empty when it fails.
std::string TraceOf(MonoObject* exception) {
  static MonoMethod* getter = [] {
    MonoProperty* p = mono_class_get_property_from_name(mono_get_exception_class(), "StackTrace");
    return p ? mono_property_get_get_method(p) : nullptr;
  }();
  if (!getter) return {};
  MonoObject* inner = nullptr;
  MonoObject* value = mono_runtime_invoke(getter, exception, nullptr, &inner);
  if (inner || !value) return {};
  return StringToUtf8Lossy(reinterpret_cast<MonoString*>(value));
}

}  // namespace

ManagedFailureText DescribeManaged(MonoObject* exception) {
  ManagedFailureText out;
  out.type = ClassFullName(mono_object_get_class(exception));
  out.message = MessageOf(exception, out.type);
  out.trace = TraceOf(exception);
  // "Type: message ---> Inner: message", the innermost trace first, as the runtime writes it.
  std::string head = out.type + ": " + out.message;
  std::string traces;
  MonoObject* inner = ReadObjectField(exception, "_innerException");
  int depth = 0;
  std::vector<std::string> innerTraces;
  for (; inner && depth < kMaxInnerDepth; ++depth, inner = ReadObjectField(inner, "_innerException")) {
    const std::string type = ClassFullName(mono_object_get_class(inner));
    head += " ---> " + type + ": " + MessageOf(inner, type);
    innerTraces.push_back(TraceOf(inner));
  }
  if (inner) head += " ---> (more inner exceptions)";
  for (auto it = innerTraces.rbegin(); it != innerTraces.rend(); ++it) {
    if (!it->empty()) traces += *it + "\n";
    traces += "  --- End of inner exception stack trace ---\n";
  }
  out.text = head + "\n" + traces + out.trace;
  return out;
}

void ThrowManaged(MonoException* exception) {
  ManagedFailureText f = DescribeManaged(reinterpret_cast<MonoObject*>(exception));
  throw ScriptError(std::move(f.text), std::move(f.type), std::move(f.message), std::move(f.trace));
}

MonoException* HostFailure(const char* message) {
  return mono_exception_from_name_msg(mono_get_corlib(), "System", "Exception", message);
}

void RaiseManaged(MonoException* exception) {
  mono_raise_exception(exception);
  __builtin_unreachable();  // the runtime unwinds into the managed caller
}

}  // namespace engine::detail
