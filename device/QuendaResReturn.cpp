#include "device/QuendaResReturn.h"

#include <simdjson.h>

#include <limits>
#include <stdexcept>

namespace Tavrel {

namespace {

using simdjson::dom::element;

// A JSON string with its quotes and escapes.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          static const char* hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string ReadText(element value, const char* key) {
  if (value.is_null()) return {};
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
  return std::string(text);
}

QuendaResReturnChild ReadChild(element value) {
  simdjson::dom::object object;
  if (value.get_object().get(object) != simdjson::SUCCESS) throw std::invalid_argument("\"data\" is not an object");
  QuendaResReturnChild child;
  for (auto field : object) {
    if (field.key == "path") child.path = ReadText(field.value, "data.path");
    if (field.key == "url") child.url = ReadText(field.value, "data.url");
  }
  return child;
}

int32_t ReadInt32(element value, const char* key) {
  if (value.is_null()) return 0;
  int64_t number = 0;
  if (value.get_int64().get(number) != simdjson::SUCCESS || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max())
    throw std::invalid_argument(std::string("\"") + key + "\" is not a 32-bit whole number");
  return static_cast<int32_t>(number);
}

}  // namespace

std::optional<QuendaResReturn> QuendaResReturn::FromJson(const std::string& json, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<QuendaResReturn> {
    if (error) *error = "vendor resource answer: " + why;
    return std::nullopt;
  };
  simdjson::dom::parser parser;
  element root;
  if (const auto code = parser.parse(json).get(root); code != simdjson::SUCCESS) return fail(std::string("not JSON (") + simdjson::error_message(code) + ")");
  if (root.is_null()) return fail("the answer is null");
  simdjson::dom::object object;
  if (root.get_object().get(object) != simdjson::SUCCESS) return fail("not a JSON object");
  QuendaResReturn record;
  try {
    for (auto field : object) {
      if (field.key == "data" && !field.value.is_null()) record.data = ReadChild(field.value);
      if (field.key == "status") record.status = ReadInt32(field.value, "status");
    }
  } catch (const std::invalid_argument& e) {
    return fail(e.what());
  }
  if (error) error->clear();
  return record;
}

std::string QuendaResReturn::ToJson() const {
  std::string out = "{\"data\":";
  out += data ? "{\"path\":" + Quoted(data->path) + ",\"url\":" + Quoted(data->url) + "}" : "null";
  return out + ",\"status\":" + std::to_string(status) + "}";
}

}  // namespace Tavrel
