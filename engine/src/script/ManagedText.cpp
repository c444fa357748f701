// Texts across the boundary, converted by their length: managed strings are UTF-16 and may hold
// NUL characters, which the C string forms of the runtime would cut off. A text that cannot be
// converted (a lone surrogate on the managed side, broken UTF-8 on the native side) is refused
// with an error that says where, never passed on empty or shortened.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <mono/metadata/object.h>

#include "engine/script/ScriptError.h"
#include "engine/script/ScriptMethod.h"

namespace engine {

TextConversionError::TextConversionError(std::string message) : ScriptError(std::move(message)) {}

namespace detail {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 to UTF-8. A lone surrogate throws (strict) or becomes U+FFFD.
std::string Utf16ToUtf8(const mono_unichar2* units, size_t length, bool strict) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        ++i;
      } else if (strict) {
        char unit[8];
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
        throw TextConversionError("a text from the script domain holds a lone surrogate (U+" + std::string(unit) +
                                  ") at character " + std::to_string(i) + " of " + std::to_string(length) +
                                  "; it has no UTF-8 form and is refused");
      } else {
        c = kReplacement;
      }
    }
    AppendUtf8(out, c);
  }
  return out;
}

// UTF-8 to UTF-16; throws at the first byte that does not belong to a well-formed sequence
// (overlong forms, surrogates and values above U+10FFFF included).
std::vector<mono_unichar2> Utf8ToUtf16(std::string_view text) {
  std::vector<mono_unichar2> out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char b = bytes[i];
    char32_t c = 0;
    size_t extra;
    if (b < 0x80) {
      c = b, extra = 0;
    } else if (b >= 0xC2 && b <= 0xDF) {
      c = b & 0x1F, extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      c = b & 0x0F, extra = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      c = b & 0x07, extra = 3;
    } else {
      extra = 99;
    }
    bool ok = extra != 99;
    for (size_t k = 1; ok && k <= extra; ++k) {
      if (i + k >= n || (bytes[i + k] & 0xC0) != 0x80) {
        ok = false;
      } else {
        c = (c << 6) | (bytes[i + k] & 0x3F);
      }
    }
    if (ok) {
      const char32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : extra == 3 ? 0x10000 : 0;
      ok = c >= minimum && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    }
    if (!ok) {
      throw TextConversionError("a text for the script domain is not valid UTF-8 at byte " + std::to_string(i) + " of " +
                                std::to_string(n) + "; it is refused");
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<mono_unichar2>(0xD800 + (c >> 10)));
      out.push_back(static_cast<mono_unichar2>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<mono_unichar2>(c));
    }
    i += extra + 1;
  }
  return out;
}

}  // namespace

MonoString* NewString(MonoDomain* domain, std::string_view text) {
  const std::vector<mono_unichar2> units = Utf8ToUtf16(text);
  return mono_string_new_utf16(domain, units.data(), static_cast<int32_t>(units.size()));
}

std::string StringToUtf8(MonoString* text) {
  if (!text) return {};
  return Utf16ToUtf8(mono_string_chars(text), static_cast<size_t>(mono_string_length(text)), true);
}

std::string StringToUtf8Lossy(MonoString* text) {
  if (!text) return {};
  return Utf16ToUtf8(mono_string_chars(text), static_cast<size_t>(mono_string_length(text)), false);
}

}  // namespace detail

}  // namespace engine
