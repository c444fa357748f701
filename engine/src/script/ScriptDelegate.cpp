/*
 * Wraps a script object as a callable delegate and writes failures of the game layer to the engine
 * log. The constructor checks the object's class and resolves its invoke method once; an empty
 * object is accepted and leaves the delegate without one.
 */
#include "engine/script/ScriptDelegate.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "engine/Log.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptError.h"

namespace engine {

ScriptDelegate::ScriptDelegate(ScriptObject object) : object_(std::move(object)) {
  if (!object_) return;
  MonoClass* klass = mono_object_get_class(object_.Raw());
  if (!mono_class_is_delegate(klass)) {
    throw ScriptError("script object of type " + object_.Class().FullName() + " is not a delegate");
  }
  invoke_ = ScriptMethod(object_.Domain(), mono_get_delegate_invoke(klass));
}

void LogScriptFailure(const std::string& what, const std::exception& failure) {
  const auto* script = dynamic_cast<const ScriptError*>(&failure);
  // Managed failures are shown by type and message, since their stack is passed on separately.
  const std::string text = script && script->IsManaged() ? script->ManagedType() + ": " + script->ManagedMessage() : std::string(failure.what());
  Debug::Write(LogType::Exception, "the game layer's " + what + " failed: " + text, script ? script->ManagedStackTrace() : std::string());
}

void ScriptDelegate::ThrowEmpty() { throw ScriptError("call of an empty script delegate"); }

}  // namespace engine
