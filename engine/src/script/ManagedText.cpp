// Texts across the boundary, converted by their length: managed strings are UTF-16 and may hold
// NUL characters, which the C string forms of the runtime would cut off. A text that cannot be
// converted (a lone surrogate on the managed side, broken UTF-8 on the native side) is refused
// with an error that says where, never passed on empty or shortened.
#include <string>
#include <string_view>

#include <mono/metadata/object.h>

#include "engine/Utf16.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptMethod.h"

namespace engine {

TextConversionError::TextConversionError(std::string message) : ScriptError(std::move(message)) {}

namespace detail {

namespace {

static_assert(sizeof(mono_unichar2) == sizeof(char16_t));

std::u16string_view Units(MonoString* text) {
  return {reinterpret_cast<const char16_t*>(mono_string_chars(text)), static_cast<size_t>(mono_string_length(text))};
}

}  // namespace

MonoString* NewString(MonoDomain* domain, std::string_view text) {
  std::u16string units;
  try {
    units = Utf8ToUtf16(text, BadText::Refuse);
  } catch (const TextError& e) {
    throw TextConversionError(std::string("a text for the script domain holds ") + e.what() + "; it is refused");
  }
  return mono_string_new_utf16(domain, reinterpret_cast<const mono_unichar2*>(units.data()), static_cast<int32_t>(units.size()));
}

std::string StringToUtf8(MonoString* text) {
  if (!text) return {};
  try {
    return Utf16ToUtf8(Units(text), BadText::Refuse);
  } catch (const TextError& e) {
    throw TextConversionError(std::string("a text from the script domain holds ") + e.what() + "; it has no UTF-8 form and is refused");
  }
}

std::string StringToUtf8Lossy(MonoString* text) { return text ? Utf16ToUtf8(Units(text), BadText::Replace) : std::string(); }

}  // namespace detail

}  // namespace engine
