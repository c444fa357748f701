#include "engine/script/ScriptDelegate.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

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

void ScriptDelegate::ThrowEmpty() { throw ScriptError("call of an empty script delegate"); }

}  // namespace engine
