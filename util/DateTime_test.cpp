// The date-time value: calendar arithmetic against Unix seconds at the ends of its range and
// around leap days, its text form and order, and the two date readers (accepted forms, and
// errors that say what and where).
#include "util/DateTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using Common::DateTime;
using Common::HttpDateZone;
using Common::ParseDateTimeGeneral;
using Common::ParseHttpDateExact;

namespace {

// Turns a failure into text the tables can search. An exception that is not a
// std::invalid_argument escapes and fails the test. The text for no exception contains none of the
// expected reasons, so an input accepted by mistake fails as well.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

// Each row is checked in both directions against a fixed number, so two conversions that are wrong
// in the same way cannot cancel out. The row for -1 needs days rounded down: -1 / 86400 is 0 in
// C++, but the second belongs to the day before 1970-01-01.
TEST(DateTimeTest, UnixSecondsRoundTripAcrossTheCalendar) {
  struct Row {
    int64_t unix;
    DateTime value;
    int32_t dayOfWeek;
  };
  const std::vector<Row> rows = {
      {0, {1970, 1, 1, 0, 0, 0}, 4},
      {-1, {1969, 12, 31, 23, 59, 59}, 3},
      {951782400, {2000, 2, 29, 0, 0, 0}, 2},       // leap day of a year divisible by 400
      {4107542399, {2100, 2, 28, 23, 59, 59}, 0},   // 2100 is not a leap year
      {1734429600, {2024, 12, 17, 10, 0, 0}, 2},
      {-62135596800, DateTime::MinValue(), 1},      // 0001-01-01 was a Monday
      {253402300799, {9999, 12, 31, 23, 59, 59}, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.unix);
    EXPECT_EQ(DateTime::FromUnixSeconds(r.unix), r.value);
    EXPECT_EQ(r.value.ToUnixSeconds(), r.unix);
    EXPECT_EQ(r.value.DayOfWeek(), r.dayOfWeek);
    EXPECT_TRUE(r.value.IsValid());
  }
  // The millisecond is handed over beside the seconds and must arrive unchanged.
  EXPECT_EQ(DateTime::FromUnixSeconds(0, 250).millisecond, 250);
  // One second beyond each end. The table has the last accepted values, so both limits are
  // inclusive.
  EXPECT_THROW(DateTime::FromUnixSeconds(-62135596801), std::out_of_range);
  EXPECT_THROW(DateTime::FromUnixSeconds(253402300800), std::out_of_range);
}

TEST(DateTimeTest, TextFormAndOrder) {
  EXPECT_EQ(DateTime::MinValue().ToString(), "0001-01-01 00:00:00");
  // Milliseconds are dropped, not rounded: 999 must not carry 08:05:09 to 08:05:10.
  EXPECT_EQ((DateTime{2024, 3, 7, 8, 5, 9, 999}).ToString(), "2024-03-07 08:05:09");

  // The defaulted comparison goes through the fields in declaration order, year first and
  // millisecond last, so reordering the fields of DateTime would break this list. The last
  // millisecond of 1999 sorts before 2000-01-01 because the year decides first.
  const std::vector<DateTime> ascending = {
      DateTime::MinValue(),     {1999, 12, 31, 23, 59, 59, 999}, {2000, 1, 1},
      {2000, 1, 1, 0, 0, 0, 1}, {2000, 1, 2},                    {2000, 2, 1},
  };
  for (size_t i = 1; i < ascending.size(); ++i) {
    EXPECT_LT(ascending[i - 1], ascending[i]) << i;
    EXPECT_NE(ascending[i - 1], ascending[i]) << i;
  }
  // Fields left out keep their defaults, so each value has a single fault: the day, the month,
  // then the hour.
  EXPECT_FALSE((DateTime{2023, 2, 29}).IsValid());
  EXPECT_FALSE((DateTime{2024, 13, 1}).IsValid());
  EXPECT_FALSE((DateTime{2024, 1, 1, 24}).IsValid());
}

TEST(DateTimeTest, GeneralReaderAcceptsTheCommonForms) {
  struct Row {
    const char* text;
    DateTime value;
    // Empty when the text names no zone, which is distinct from 0, the result for Z and UTC.
    std::optional<int32_t> offset;
  };
  const DateTime at10{2024, 12, 17, 10, 0, 0};
  const std::vector<Row> rows = {
      {"2024-12-17 10:00:00", at10, std::nullopt},
      {"2024/12/17 10:00:00", at10, std::nullopt},
      {"2024-12-17T10:00:00", at10, std::nullopt},
      {"  2024-12-17 10:00:00 ", at10, std::nullopt},
      {"2024-12-17 10:00", at10, std::nullopt},
      {"2024-12-17", {2024, 12, 17}, std::nullopt},
      {"2024-1-5 8:05:09", {2024, 1, 5, 8, 5, 9}, std::nullopt},
      {"2024-12-17T10:00:00.1234567", {2024, 12, 17, 10, 0, 0, 123}, std::nullopt},
      {"2024-12-17T10:00:00.5Z", {2024, 12, 17, 10, 0, 0, 500}, 0},
      {"2024-12-17 10:00:00 UTC", at10, 0},
      {"2024-12-17T10:00:00-05:00", at10, -5 * 3600},
      {"2024-12-17T10:00:00+0530", at10, 5 * 3600 + 30 * 60},
      {"Tue, 17 Dec 2024 10:00:00", at10, std::nullopt},
      {"Tuesday, 17 December 2024 10:00:00", at10, std::nullopt},
      {"17 Dec 2024 10:00:00", at10, std::nullopt},
      {"tue, 17 dec 2024", {2024, 12, 17}, std::nullopt},
      {"Wed, 18 Dec 2024 04:00:00 +10:00", {2024, 12, 18, 4, 0, 0}, 10 * 3600},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const Common::ParsedDateTime parsed = ParseDateTimeGeneral(r.text);
    // The value stays as written and is not shifted by the offset: 10:00:00-05:00 gives 10:00:00
    // with -18000 beside it. Fractions are cut to milliseconds, so .1234567 gives 123 and .5 gives
    // 500.
    EXPECT_EQ(parsed.value, r.value);
    EXPECT_EQ(parsed.utcOffsetSeconds, r.offset);
  }
}

TEST(DateTimeTest, GeneralReaderNamesWhatIsWrong) {
  struct Row {
    const char* text;
    const char* reason;
  };
  // Positions count from 1. In the row with two leading blanks, these and "2024-12" take nine
  // characters, so the slash is character 10.
  const std::vector<Row> rows = {
      {"", "the text is empty"},
      {"   ", "the text is empty"},
      {"yesterday", "a day name or the day of the month at character 1"},
      {"2024-12/17", "'-' after the month at character 8"},
      {"  2024-12/17", "'-' after the month at character 10"},  // counted in the text as given
      {"2024-02-30", "day 30 does not exist in month 2 of 2024"},
      {"2024-12-17 25:00:00", "the time of day is out of range"},
      {"2024-12-17 10:00:00 CET", "a time zone (Z, UTC or an offset such as +08:00) at character 21"},
      {"2024-12-17 10:00:00+15:00", "the offset is outside -14:00 to +14:00"},
      {"Mon, 17 Dec 2024", "Monday is not the weekday of 2024-12-17 (Tuesday)"},
      {"17 Dez 2024", "a month name at character 4"},
  };
  for (const Row& r : rows) {
    const std::string error = ErrorOf([&] { ParseDateTimeGeneral(r.text); });
    EXPECT_NE(error.find(std::string("\"") + r.text + "\""), std::string::npos) << error;
    EXPECT_NE(error.find(r.reason), std::string::npos) << error;
  }
}

TEST(DateTimeTest, HttpDateFormsAreReadExactly) {
  EXPECT_EQ(ParseHttpDateExact("Tue, 17 Dec 2024 10:00:00 GMT", HttpDateZone::Gmt), 1734429600);
  EXPECT_EQ(ParseHttpDateExact("tue, 17 DEC 2024 10:00:00 gmt", HttpDateZone::Gmt), 1734429600);
  // The offset is local minus universal time, so it is subtracted: 18:00 at +08:00 and 05:00 at
  // -05:00 are both 10:00 universal time.
  for (const char* offset : {"+08:00", "+0800", "+8:00"})
    EXPECT_EQ(ParseHttpDateExact(std::string("Tue, 17 Dec 2024 18:00:00 ") + offset, HttpDateZone::Offset), 1734429600)
        << offset;
  EXPECT_EQ(ParseHttpDateExact("Tue, 17 Dec 2024 05:00:00 -05:00", HttpDateZone::Offset), 1734429600);

  struct Row {
    const char* text;
    HttpDateZone zone;
    const char* reason;
  };
  // Unlike the general reader, the exact one refuses a one-digit day, a full day name, missing
  // seconds and a trailing blank. The last two rows match the form and fail only against the
  // calendar.
  const std::vector<Row> rows = {
      {"Tue, 17 Dec 2024 10:00:00 +08:00", HttpDateZone::Gmt, "expected \"GMT\" after the time"},
      {"Tue, 17 Dec 2024 10:00:00 GMT", HttpDateZone::Offset, "an offset sign (+ or -) at character 27"},
      {"Tue, 7 Dec 2024 10:00:00 GMT", HttpDateZone::Gmt, "a two-digit day at character 6"},
      {"Tuesday, 17 Dec 2024 10:00:00 GMT", HttpDateZone::Gmt, "a three-letter day name at character 1"},
      {"Tue 17 Dec 2024 10:00:00 GMT", HttpDateZone::Gmt, "',' after the day name at character 4"},
      {"Tue, 17 Dec 2024 10:00 GMT", HttpDateZone::Gmt, "':' after the minutes at character 23"},
      {"Tue, 17 Dec 2024 10:00:00 GMT ", HttpDateZone::Gmt, "the end of the text at character 30"},
      {"Mon, 17 Dec 2024 10:00:00 GMT", HttpDateZone::Gmt, "Monday is not the weekday of 2024-12-17 (Tuesday)"},
      {"Thu, 29 Feb 2023 10:00:00 GMT", HttpDateZone::Gmt, "day 29 does not exist in month 2 of 2023"},
  };
  for (const Row& r : rows) {
    const std::string error = ErrorOf([&] { ParseHttpDateExact(r.text, r.zone); });
    EXPECT_NE(error.find(r.reason), std::string::npos) << r.text << ": " << error;
  }
}
