// UTF-8 text and code points: texts are UTF-8 strings; positions in them (carets,
// selections, character limits) count code points. Invalid bytes read as U+FFFD.
// Thread rules: pure functions, usable anywhere.
#pragma once

#include <string>
#include <string_view>

namespace engine::utf8 {

std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view codePoints);
std::string Encode(char32_t codePoint);
// The number of code points.
size_t Length(std::string_view text);

}  // namespace engine::utf8
