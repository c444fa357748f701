// Texts between UTF-8 (the host's) and UTF-16 (the script runtime's and Java's), converted by
// their length, so NUL characters stay. What to do with input that has no form on the other
// side (bytes that are not UTF-8, a lone surrogate) is the caller's choice: replace each bad
// byte or unit with U+FFFD, or refuse the text with a TextError that says where.
//
//   std::u16string wide = engine::Utf8ToUtf16("拳击", engine::BadText::Refuse);
//   std::string back = engine::Utf16ToUtf8(wide, engine::BadText::Replace);
// Thread rules: plain functions, usable anywhere.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

enum class BadText { Replace, Refuse };

// "a lone surrogate (U+D800) at character 2 of 5", "bytes that are not UTF-8 at byte 0 of 1".
class TextError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Overlong forms, encoded surrogates and values above U+10FFFF count as bad bytes.
std::u16string Utf8ToUtf16(std::string_view text, BadText bad);
// `spare`: bytes of capacity to keep past the text's end, for a reader that reads ahead.
std::string Utf16ToUtf8(std::u16string_view text, BadText bad, size_t spare = 0);
// The same into `out`, which it replaces: its storage is reused (a stream of texts converted
// one after another allocates nothing once it is large enough).
void Utf16ToUtf8(std::u16string_view text, BadText bad, std::string& out, size_t spare = 0);

}  // namespace engine
