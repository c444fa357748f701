// The answer of the vendor resource service: where the content of the vendor edition lives.
// It is read from the service's JSON with keys matched exactly (letter case included); keys
// that match no field are ignored, and a missing key (or a null value) leaves its field at
// its default. A value of the wrong type, or text that is not JSON, makes the read fail.
// Thread rules: plain values and pure functions, usable from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/JsonMapping.h"

namespace Tavrel {

struct QuendaResReturnChild {
  std::string path;  // path of the requested file on the service
  std::string url;   // download URL of the requested file
};

struct QuendaResReturn {
  std::optional<QuendaResReturnChild> data;  // missing when the service refuses
  int32_t status = 0;

  // The record in `json`; none when the text is the JSON null, or cannot be read as this record,
  // in which case `error` (when given) says why and where.
  static std::optional<QuendaResReturn> FromJson(std::string_view json, std::string* error = nullptr);
  std::string ToJson() const;
};

}  // namespace Tavrel

namespace Tavrel::json {
template <> inline constexpr bool kMapped<QuendaResReturnChild> = true;
template <> inline constexpr bool kMapped<QuendaResReturn> = true;
}  // namespace Tavrel::json
