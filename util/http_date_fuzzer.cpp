// Date texts from web answers (the time source's date header) and from content: the two exact
// HTTP forms, the general reader, and the conversion to local time. A text is read into a valid
// date-time or refused with std::invalid_argument; nothing else escapes.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "util/DateTime.h"
#include "util/UtilityScript.h"

namespace {

bool Valid(const Common::DateTime& t) {
  return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour >= 0 && t.hour < 24 &&
         t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bool read = false;
  for (const auto zone : {Common::HttpDateZone::Gmt, Common::HttpDateZone::Offset}) {
    try {
      const int64_t seconds = Common::ParseHttpDateExact(text, zone);
      if (!Valid(Common::DateTime::FromUnixSeconds(seconds))) std::abort();
      read = true;
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
  }
  try {
    const Common::ParsedDateTime parsed = Common::ParseDateTimeGeneral(text);
    if (!Valid(parsed.value)) std::abort();
    read = true;
  } catch (const std::invalid_argument&) {
  }
  // The conversion logs each text it cannot read; only texts one of the readers took go in.
  if (read) {
    const Common::DateTime local = Common::UtilityScript::_FormattingGMT(std::string(text), 8 * 3600);
    if (!(local == Common::DateTime::MinValue()) && !Valid(local)) std::abort();
  }
  return 0;
}
