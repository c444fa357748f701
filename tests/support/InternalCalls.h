// The internal calls an assembly declares, for the tests that check each one against the
// native member table. Header only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/row-indexes.h>
#include <mono/metadata/tokentype.h>

namespace tavrel::test {

// Every method of `image` that the runtime implements by an internal call, by the name it is
// bound under ("Engine.Debug::WriteLog").
inline std::map<std::string, MonoMethod*> DeclaredInternalCalls(MonoImage* image) {
  std::map<std::string, MonoMethod*> declared;
  const int types = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
  for (int row = 2; row <= types; ++row) {  // row 1 is the module's own type
    MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | row);
    void* iter = nullptr;
    while (MonoMethod* m = mono_class_get_methods(klass, &iter)) {
      uint32_t implFlags = 0;
      mono_method_get_flags(m, &implFlags);
      if (!(implFlags & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL)) continue;
      declared.emplace(std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass) + "::" + mono_method_get_name(m), m);
    }
  }
  return declared;
}

}  // namespace tavrel::test
