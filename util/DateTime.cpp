/*
 * Converts between calendar fields and Unix seconds, and reads date texts into those fields. Both
 * parsers drive a Reader, a cursor that moves left to right over the text and throws
 * std::invalid_argument at the first mismatch. Fields are collected first and range-checked
 * together at the end, and only then is the weekday compared or a Unix time computed, since that
 * arithmetic expects a real date. The strict parser applies the zone offset itself, while the
 * general one returns the fields and the offset side by side.
 */
#include "util/DateTime.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace Common {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// The limit is inclusive: +14:00 is 50400 seconds and passes, +14:01 is refused.
constexpr int32_t kMaxOffsetSeconds = 14 * 3600;

// The order matters: an index here is compared with DayOfWeek(), where Sunday is 0. Month indexes
// likewise become month numbers by adding 1. The first three letters are distinct within each
// table, so short names are unambiguous.
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonthNames = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Counts years from March, so that the leap day falls at the end of a year and month lengths
  // follow one formula. For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe
  // 135080; 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Subtracting 399 first makes the division round down for negative years, which keeps yoe within
  // 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year;
  int32_t month, day;
};

// The inverse of DaysFromCivil, using the same March-based years and 400-year eras of 146097 days.
// Day 0 gives era 4, yoe 369, doy 306 and mp 10, which is January 1; the final (m <= 2) moves the
// year from 1969 back to 1970.
Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int32_t d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  const int32_t m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

// ASCII only and independent of the locale, so names match the same way on any device.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Index of `word` among `names`, by full name or its first three letters; -1 when none.
template <size_t N>
int IndexOfName(const std::array<std::string_view, N>& names, std::string_view word, bool allowFull) {
  for (size_t i = 0; i < N; ++i)
    if (EqualsIgnoreCase(word, names[i].substr(0, 3)) || (allowFull && EqualsIgnoreCase(word, names[i])))
      return static_cast<int>(i);
  return -1;
}

// Walks a date text left to right; every failure names the text, the form and the place.
class Reader {
 public:
  // Reads `text`, which starts at character `start` of `whole`, the text that errors name.
  Reader(std::string_view text, std::string_view form, std::string_view whole = {}, size_t start = 0)
      : text_(text), whole_(whole.data() ? whole : text), form_(form), start_(start) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw std::invalid_argument("The date text \"" + std::string(whole_) + "\" does not match " + std::string(form_) +
                                ": " + what);
  }
  [[noreturn]] void Expected(const std::string& what) const {
    // The place is counted from 1 in the whole text, including blanks trimmed before the reader
    // began.
    Fail("expected " + what + " at character " + std::to_string(start_ + pos_ + 1));
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool Take(char c) {
    // The AtEnd test matters for a '\0' argument, which Peek also returns at the end; without it
    // the cursor could move past the text.
    if (Peek() != c || AtEnd()) return false;
    ++pos_;
    return true;
  }
  void Expect(char c, const char* what) {
    if (!Take(c)) Expected(what);
  }
  // Skips spaces; true when there was at least one.
  bool SkipSpaces() {
    const size_t start = pos_;
    while (!AtEnd() && text_[pos_] == ' ') ++pos_;
    return pos_ > start;
  }
  void ExpectEnd() {
    if (!AtEnd()) Expected("the end of the text");
  }

  // Between minDigits and maxDigits decimal digits.
  int32_t Digits(size_t minDigits, size_t maxDigits, const std::string& what) {
    size_t n = 0;
    // Takes as many digits as it may and leaves the rest for the next step to refuse: for a
    // four-digit year, "20245" leaves "5" where a separator is due. The cursor moves only on
    // success, so an error points at the number's start. Callers ask for at most 7 digits, which
    // fits in 32 bits.
    int32_t value = 0;
    while (n < maxDigits && pos_ + n < text_.size() && IsDigit(text_[pos_ + n])) value = value * 10 + (text_[pos_ + n++] - '0');
    if (n < minDigits) Expected(what);
    pos_ += n;
    return value;
  }
  std::string_view Letters() {
    const size_t start = pos_;
    while (!AtEnd() && IsLetter(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  template <size_t N>
  int Name(const std::array<std::string_view, N>& names, bool allowFull, const std::string& what) {
    const size_t start = pos_;
    const std::string_view word = Letters();
    const int index = IndexOfName(names, word, allowFull);
    if (index < 0 || (!allowFull && word.size() != 3)) {
      // Goes back to the start of the word so that the error names its first character, not the
      // one after it.
      pos_ = start;
      Expected(what);
    }
    return index;
  }

  // "+hh:mm", "+h:mm" or "+hhmm" (or with "-"), at most 14 hours.
  int32_t Offset() {
    const bool negative = Peek() == '-';
    if (!Take('+') && !Take('-')) Expected("an offset sign (+ or -)");
    // Hours take two digits when they can, so "+0530" reads as 05 and 30, or 19800 seconds.
    // Without a colon the hours need both digits: "+530" reads 53 and then fails on the minutes.
    const int32_t hours = Digits(1, 2, "the offset's hours");
    Take(':');
    const int32_t minutes = Digits(2, 2, "the offset's two-digit minutes");
    const int32_t seconds = hours * 3600 + minutes * 60;
    if (minutes > 59 || seconds > kMaxOffsetSeconds) Fail("the offset is outside -14:00 to +14:00");
    return negative ? -seconds : seconds;
  }

  // A zone: "Z", "UTC", "UT" or an offset.
  int32_t Zone() {
    if (Peek() == '+' || Peek() == '-') return Offset();
    const size_t start = pos_;
    const std::string_view word = Letters();
    if (EqualsIgnoreCase(word, "Z") || EqualsIgnoreCase(word, "UTC") || EqualsIgnoreCase(word, "UT")) return 0;
    pos_ = start;
    Expected("a time zone (Z, UTC or an offset such as +08:00)");
  }

  // H:mm[:ss[.fffffff]] into `dt`.
  void Time(DateTime& dt, bool allowFraction) {
    // Only the digit counts are enforced here; Check refuses values such as hour 25 afterwards.
    dt.hour = Digits(1, 2, "the hour");
    Expect(':', "':' after the hour");
    dt.minute = Digits(1, 2, "the minutes");
    if (!Take(':')) return;
    dt.second = Digits(1, 2, "the seconds");
    // An unwanted '.' stays unread and makes the zone step that follows fail.
    if (!allowFraction || !Take('.')) return;
    const size_t start = pos_;
    const int32_t fraction = Digits(1, 7, "the fraction of a second");
    int32_t digits = static_cast<int32_t>(pos_ - start);
    int32_t ms = fraction;
    // Scales the digits to milliseconds, cutting without rounding: "5" becomes 500, and "1234567"
    // becomes 123.
    for (; digits > 3; --digits) ms /= 10;
    for (; digits < 3; ++digits) ms *= 10;
    dt.millisecond = ms;
  }

  // Fails unless the fields make a real date and time.
  void Check(const DateTime& dt) const {
    // Year and month come first because the day limit depends on both. Negative values need no
    // test, as Digits reads no sign. Second 60 is refused, so leap seconds are not accepted.
    if (dt.year < 1 || dt.year > 9999) Fail("the year is outside 1 to 9999");
    if (dt.month < 1 || dt.month > 12) Fail("there is no month " + std::to_string(dt.month));
    if (dt.day < 1 || dt.day > DateTime::DaysInMonth(dt.year, dt.month))
      Fail("day " + std::to_string(dt.day) + " does not exist in month " + std::to_string(dt.month) + " of " +
           std::to_string(dt.year));
    if (dt.hour > 23 || dt.minute > 59 || dt.second > 59) Fail("the time of day is out of range");
  }
  // Call it after Check: the weekday is computed from the date, and the first 10 characters of
  // ToString are the date only for a four-digit year.
  void CheckWeekday(const DateTime& dt, int dayName) const {
    if (dayName != dt.DayOfWeek())
      Fail(std::string(kDayNames[dayName]) + " is not the weekday of " + dt.ToString().substr(0, 10) + " (" +
           std::string(kDayNames[dt.DayOfWeek()]) + ")");
  }

 private:
  // The views do not own their characters, so the caller's text must outlive the reader.
  std::string_view text_;
  std::string_view whole_;
  std::string_view form_;
  size_t start_ = 0;
  size_t pos_ = 0;
};


// After the date and its optional time: an optional zone, then the end.
void ReadTrailingZone(Reader& r, ParsedDateTime& out) {
  r.SkipSpaces();
  // Without a zone the offset is left as it was initialised, so the caller can tell what the text
  // really gave.
  if (!r.AtEnd()) out.utcOffsetSeconds = r.Zone();
  r.SkipSpaces();
  r.ExpectEnd();
}

ParsedDateTime ReadNumeric(Reader& r) {
  ParsedDateTime out;
  DateTime& dt = out.value;
  dt.year = r.Digits(4, 4, "a four-digit year");
  // Remembered so that both separators must agree: "2024-03/05" fails at the slash.
  const char separator = r.Peek();
  if (!r.Take('-') && !r.Take('/')) r.Expected("'-' or '/' after the year");
  dt.month = r.Digits(1, 2, "the month");
  r.Expect(separator, separator == '-' ? "'-' after the month" : "'/' after the month");
  dt.day = r.Digits(1, 2, "the day");
  // After a T the time is required. After spaces it is read only if a digit follows, so in
  // "2024-03-05 +08:00" the rest goes to the zone step.
  if (r.Take('T') || r.Take('t') || (r.SkipSpaces() && IsDigit(r.Peek()))) r.Time(dt, true);
  ReadTrailingZone(r, out);
  r.Check(dt);
  return out;
}

ParsedDateTime ReadNamed(Reader& r) {
  ParsedDateTime out;
  DateTime& dt = out.value;
  // -1 means the text names no weekday, and the comparison at the end is skipped.
  int dayName = -1;
  if (IsLetter(r.Peek())) {
    dayName = r.Name(kDayNames, true, "a day name or the day of the month");
    r.Take(',');
    if (!r.SkipSpaces()) r.Expected("a space after the day name");
  }
  dt.day = r.Digits(1, 2, "the day of the month");
  if (!r.SkipSpaces()) r.Expected("a space after the day");
  dt.month = r.Name(kMonthNames, true, "a month name") + 1;
  if (!r.SkipSpaces()) r.Expected("a space after the month");
  dt.year = r.Digits(4, 4, "a four-digit year");
  if (r.SkipSpaces() && IsDigit(r.Peek())) r.Time(dt, false);
  ReadTrailingZone(r, out);
  r.Check(dt);
  if (dayName >= 0) r.CheckWeekday(dt, dayName);
  return out;
}

}  // namespace

bool DateTime::IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DateTime::DaysInMonth(int32_t year, int32_t month) {
  static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // Century years are leap only when divisible by 400: February has 29 days in 2000 but 28 in
  // 1900.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool DateTime::IsValid() const {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
         hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 && millisecond >= 0 &&
         millisecond <= 999;
}

int32_t DateTime::DayOfWeek() const {
  const int64_t days = DaysFromCivil(year, month, day);  // 1970-01-01 was a Thursday
  // 11 is Thursday's 4 plus 7, which keeps the sum positive for days before 1970: day -1 gives 10
  // % 7 = 3, Wednesday.
  return static_cast<int32_t>(((days % 7) + 11) % 7);
}

// Treats the fields as UTC and drops the milliseconds; a caller with a zone subtracts its offset.
int64_t DateTime::ToUnixSeconds() const {
  return DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::FromUnixSeconds(int64_t seconds, int32_t millisecond) {
  int64_t days = seconds / kSecondsPerDay;
  int64_t rest = seconds % kSecondsPerDay;
  // Division rounds toward zero, so times before 1970 borrow a day: -1 becomes day -1 with 86399
  // seconds left, which is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  const Civil c = CivilFromDays(days);
  // Tested while the year is still 64 bits wide, before the cast below could cut it.
  if (c.year < 1 || c.year > 9999)
    throw std::out_of_range("Unix time " + std::to_string(seconds) + " is outside the years 1 to 9999");
  return {static_cast<int32_t>(c.year),
          c.month,
          c.day,
          static_cast<int32_t>(rest / 3600),
          static_cast<int32_t>(rest / 60 % 60),
          static_cast<int32_t>(rest % 60),
          millisecond};
}

std::string DateTime::ToString() const {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return buffer;
}

int32_t DateTime::LocalUtcOffsetSeconds(int64_t unixSeconds) {
  ::tzset();  // follow a TZ change made after start-up
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  // The offset is the one in force at that moment, daylight saving included, in seconds east of
  // UTC. A time that cannot be converted counts as UTC.
  if (::localtime_r(&t, &local) == nullptr) return 0;
  return static_cast<int32_t>(local.tm_gmtoff);
}

int64_t ParseHttpDateExact(std::string_view text, HttpDateZone zone) {
  Reader r(text, zone == HttpDateZone::Gmt ? "\"ddd, dd MMM yyyy HH':'mm':'ss 'GMT'\""
                                            : "\"ddd, dd MMM yyyy HH':'mm':'ss zzz\"");
  DateTime dt;
  // Spaces, commas and digit counts must match exactly, but letter case does not matter in the
  // day, month and "GMT" names.
  const int dayName = r.Name(kDayNames, false, "a three-letter day name");
  r.Expect(',', "',' after the day name");
  r.Expect(' ', "a space after ','");
  dt.day = r.Digits(2, 2, "a two-digit day");
  r.Expect(' ', "a space after the day");
  dt.month = r.Name(kMonthNames, false, "a three-letter month name") + 1;
  r.Expect(' ', "a space after the month");
  dt.year = r.Digits(4, 4, "a four-digit year");
  r.Expect(' ', "a space after the year");
  dt.hour = r.Digits(2, 2, "a two-digit hour");
  r.Expect(':', "':' after the hour");
  dt.minute = r.Digits(2, 2, "two-digit minutes");
  r.Expect(':', "':' after the minutes");
  dt.second = r.Digits(2, 2, "two-digit seconds");
  r.Expect(' ', "a space after the seconds");
  int32_t offset = 0;
  if (zone == HttpDateZone::Gmt) {
    if (!EqualsIgnoreCase(r.Letters(), "GMT")) r.Fail("expected \"GMT\" after the time");
  } else {
    offset = r.Offset();
  }
  r.ExpectEnd();
  r.Check(dt);
  r.CheckWeekday(dt, dayName);
  // The fields are local to the offset, so subtracting it gives UTC: "Tue, 05 Mar 2024 08:00:00
  // +0800" becomes midnight UTC that day.
  return dt.ToUnixSeconds() - offset;
}

ParsedDateTime ParseDateTimeGeneral(std::string_view text) {
  constexpr std::string_view kSpaces = " \t\r\n";
  // For an empty or all-blank text the search finds nothing; capping at the size keeps substr from
  // throwing, and the empty result is reported below.
  const size_t first = std::min(text.find_first_not_of(kSpaces), text.size());
  const size_t last = text.find_last_not_of(kSpaces);
  const std::string_view trimmed = text.substr(first, last == std::string_view::npos ? 0 : last - first + 1);
  Reader r(trimmed, "any date form the general reader knows", text, first);
  if (trimmed.empty()) r.Fail("the text is empty");
  // Four digits and a separator select the numeric form; anything else, such as "5 Mar 2024", is
  // read as the named form. The size test comes first so that index 4 exists.
  const bool numeric = trimmed.size() > 4 && IsDigit(trimmed[0]) && IsDigit(trimmed[1]) && IsDigit(trimmed[2]) &&
                       IsDigit(trimmed[3]) && (trimmed[4] == '-' || trimmed[4] == '/');
  return numeric ? ReadNumeric(r) : ReadNamed(r);
}

}  // namespace Common
