/*
 * Does the untemplated work beneath the record mappings: text values are copied out of simdjson or
 * escaped into JSON, and numbers are turned into text. Each of the two readers is started here on
 * a parser of its own, kept per thread. What a start returns leans on that parser's state, so a
 * record must be filled before the same thread starts the same reader again.
 */
#include "device/JsonMapping.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Tavrel::json {

void AppendQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

bool KeysEqual(std::string_view a, std::string_view b, KeyMatch match) {
  if (a.size() != b.size()) return false;
  if (match == KeyMatch::Exact) return a == b;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Only A to Z are folded, whatever the locale: 'K' (75) becomes 'k' (107).
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

void ReadValue(element value, std::string& out) {
  std::string_view text;
  // The path starts empty; callers that know the key or index prepend it through Below.
  if (value.get_string().get(text) != simdjson::SUCCESS) throw MappingError("", "is not a text");
  out.assign(text);
}

bool QuickValue(ondemand::value& value, std::string& out) {
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) return false;
  out.assign(text);
  return true;
}

void WriteValue(std::string& out, const std::string& value) { AppendQuoted(out, value); }

void WriteValue(std::string& out, int32_t value) { out += std::to_string(value); }

void WriteValue(std::string& out, int64_t value) { out += std::to_string(value); }

namespace {

// Shortest text that reads back as the same value; JSON has no NaN or infinity, so those
// are written as null and read back as the default.
template <class F>
void WriteFloating(std::string& out, F value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The longest shortest-form double takes 24 characters, as in -2.2250738585072014e-308, so the
  // conversion cannot run out of room.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

void WriteValue(std::string& out, float value) { WriteFloating(out, value); }

void WriteValue(std::string& out, double value) { WriteFloating(out, value); }

void WriteValue(std::string& out, bool value) { out += value ? "true" : "false"; }

ondemand::document* QuickDocument(std::string_view json, bool inPlace) {
  thread_local ondemand::parser parser;
  thread_local ondemand::document doc;
  // Texts that do not go on past their end are read from a copy that does.
  thread_local std::string copy;
  const char* at = json.data();
  if (!inPlace) {
    // Reserving before the copy makes the allocation cover the padding that iterate is told about
    // below.
    copy.reserve(json.size() + simdjson::SIMDJSON_PADDING);
    copy.assign(json);
    at = copy.data();
  }
  // Success here does not prove the text valid: On-Demand reports many errors only as values are
  // read.
  if (parser.iterate(at, json.size(), json.size() + simdjson::SIMDJSON_PADDING).get(doc) != simdjson::SUCCESS) return nullptr;
  return &doc;
}

std::optional<element> ParseRoot(std::string_view json, std::string& error, bool inPlace) {
  thread_local simdjson::dom::parser parser;
  element root;
  if (const auto code = parser.parse(json.data(), json.size(), !inPlace).get(root); code != simdjson::SUCCESS) {
    error = std::string("not JSON (") + simdjson::error_message(code) + ")";
    return std::nullopt;
  }
  // Other roots that are not objects pass here and are refused when the mapping asks for an
  // object.
  if (root.is_null()) {
    error = "the text is the JSON null";
    return std::nullopt;
  }
  return root;
}

}  // namespace Tavrel::json
