// A calendar date and time of day (proleptic Gregorian, years 1 to 9999) without a zone,
// and the readers of date texts: the exact HTTP date forms and a general reader.
// Thread rules: plain values and pure functions, usable from any thread;
// LocalUtcOffsetSeconds reads the process's time zone (TZ) at each call.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Common {

struct DateTime {
  int32_t year = 1;
  int32_t month = 1;
  int32_t day = 1;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;

  // 0001-01-01 00:00:00.
  static constexpr DateTime MinValue() { return {}; }
  static bool IsLeapYear(int32_t year);
  static int32_t DaysInMonth(int32_t year, int32_t month);
  bool IsValid() const;
  // 0 Sunday .. 6 Saturday.
  int32_t DayOfWeek() const;
  // The value read as universal time, in seconds since 1970-01-01 00:00:00.
  int64_t ToUnixSeconds() const;
  // The universal date-time of a Unix second; std::out_of_range outside years 1 to 9999.
  static DateTime FromUnixSeconds(int64_t seconds, int32_t millisecond = 0);
  // "yyyy-MM-dd HH:mm:ss".
  std::string ToString() const;
  // Local minus universal time, in seconds, at the given instant in the process's time zone.
  static int32_t LocalUtcOffsetSeconds(int64_t unixSeconds);

  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// The two exact forms of an HTTP date: "ddd, dd MMM yyyy HH':'mm':'ss zzz" and
// "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'".
enum class HttpDateZone { Offset, Gmt };

// What the general reader found: the value as written and the zone offset, when one was given.
struct ParsedDateTime {
  DateTime value;
  std::optional<int32_t> utcOffsetSeconds;
};

// The Unix second named by an HTTP date text in the given form; std::invalid_argument when
// the text does not match.
int64_t ParseHttpDateExact(std::string_view text, HttpDateZone zone);
// The usual written date forms; std::invalid_argument when the text is none of them.
ParsedDateTime ParseDateTimeGeneral(std::string_view text);

}  // namespace Common
