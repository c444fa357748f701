// Managed exceptions turned into ScriptErrors, and native failures raised as managed ones.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/object.h>

#include "DomainState.h"
#include "engine/script/NativeMembers.h"
#include "engine/script/ScriptError.h"

namespace engine::detail {

namespace {

// The text of a string property of the exception, or empty when reading it fails.
std::string ReadText(MonoObject* exception, const char* property) {
  MonoProperty* p = mono_class_get_property_from_name(mono_get_exception_class(), property);
  if (!p) return {};
  MonoObject* inner = nullptr;
  MonoObject* value = mono_property_get_value(p, exception, nullptr, &inner);
  if (inner || !value) return {};
  return StringToUtf8(reinterpret_cast<MonoString*>(value));
}

}  // namespace

void ThrowManaged(MonoException* exception) {
  MonoObject* object = reinterpret_cast<MonoObject*>(exception);
  const std::string type = ClassFullName(mono_object_get_class(object));
  const std::string message = ReadText(object, "Message");
  const std::string trace = ReadText(object, "StackTrace");
  MonoObject* inner = nullptr;
  MonoString* full = mono_object_to_string(object, &inner);
  std::string text = (full && !inner) ? StringToUtf8(full) : type + ": " + message + "\n" + trace;
  throw ScriptError(std::move(text), type, message, trace);
}

MonoException* HostFailure(const char* message) {
  return mono_exception_from_name_msg(mono_get_corlib(), "System", "Exception", message);
}

void RaiseManaged(MonoException* exception) {
  mono_raise_exception(exception);
  __builtin_unreachable();  // the runtime unwinds into the managed caller
}

}  // namespace engine::detail
