// One JSON mapping per record: a table of (key, member) pairs that both reads a record from
// JSON text (simdjson) and writes it back, so no record carries a parser of its own.
//
//   template <> const json::Mapping<HealthData>& json::MappingFor<HealthData>() {
//     static const json::Mapping<HealthData> m = json::Mapping<HealthData>(json::KeyMatch::IgnoreCase)
//         .Field("kcal", &HealthData::kcal).Field("heart", &HealthData::heart).Field("dur", &HealthData::dur);
//     return m;
//   }
//   std::optional<HealthData> r = json::ReadRecord<HealthData>(text, &error, "health data");
//
// Rules: each key is a field name (exactly, or without regard to letter case, per mapping);
// keys that match no field are ignored; a missing key or a JSON null keeps the field's
// default. A value of the wrong type, text that is not JSON (or not UTF-8), or a root that
// is not an object makes the whole read fail with an error naming the field's path
// ("accel[2].x"), so nothing is ever handed on half read.
// Two readers follow the same table. The quick one reads the text in one pass (simdjson's
// On-Demand API) straight into the record; it takes only texts it can vouch for as a whole:
// every key names a field as written (no escapes), every value is read, nothing trails the
// root. On anything else (an unknown key, whose value it would skip unchecked; any value that
// does not read; trailing text) it gives up, and the full reader, which parses the whole text
// into a tree first, reads it and has the last word: both end with the same record or the same
// failure.
// Supported members: text, int32, int64, float, double, bool, an optional nested record, an
// optional list of records or of int32. Thread rules: mappings are immutable once built;
// reading and writing may run on any thread.
#pragma once

#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tavrel::json {

enum class KeyMatch { Exact, IgnoreCase };

// A value that does not fit its field; `path` names the field ("data.url", "accel[3].x").
class MappingError : public std::runtime_error {
 public:
  MappingError(std::string path, std::string what) : std::runtime_error(what), path_(std::move(path)) {}
  const std::string& Path() const { return path_; }
  // The same failure one level further out: "x" below "accel[3]" becomes "accel[3].x".
  MappingError Below(const std::string& outer) const {
    const bool index = !path_.empty() && path_.front() == '[';
    return MappingError(path_.empty() ? outer : outer + (index ? "" : ".") + path_, what());
  }
  std::string Message() const { return "\"" + path_ + "\" " + what(); }

 private:
  std::string path_;
};

template <class R>
class Mapping;

// The mapping of record type R; each record specialises it once.
template <class R>
const Mapping<R>& MappingFor();

// Appends `text` as a JSON string, quotes and escapes included.
void AppendQuoted(std::string& out, std::string_view text);
// Key comparison of the mappings: exact, or ASCII letters without regard to case.
bool KeysEqual(std::string_view a, std::string_view b, KeyMatch match);

// ---- values -------------------------------------------------------------------------------

using simdjson::dom::element;

// The ranges both readers hold numbers to.
inline bool FitsInt32(int64_t number) {
  return number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max();
}
// Every number that rounds to a finite float is one: also the shortest text of the largest
// float, which is a little above it as a double. From half a step above it on, a number would
// round to infinity (and the conversion is undefined).
inline bool FitsFloat(double number) {
  constexpr double kFirstTooLarge = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
  return std::abs(number) < kFirstTooLarge;
}

void ReadValue(element value, std::string& out);
// The number and truth readers are inline: a record's fields of these kinds are read in place,
// not through a call per value.
inline void ReadValue(element value, int64_t& out) {
  if (value.get_int64().get(out) != simdjson::SUCCESS) throw MappingError("", "is not a 64-bit whole number");
}
inline void ReadValue(element value, int32_t& out) {
  int64_t number = 0;
  if (value.get_int64().get(number) != simdjson::SUCCESS || !FitsInt32(number)) throw MappingError("", "is not a 32-bit whole number");
  out = static_cast<int32_t>(number);
}
inline void ReadValue(element value, double& out) {
  if (value.get_double().get(out) != simdjson::SUCCESS) throw MappingError("", "is not a number");
}
inline void ReadValue(element value, float& out) {
  double number = 0;
  if (value.get_double().get(number) != simdjson::SUCCESS) throw MappingError("", "is not a number");
  if (!FitsFloat(number)) throw MappingError("", "is out of the single-precision range");
  out = static_cast<float>(number);
}
inline void ReadValue(element value, bool& out) {
  if (value.get_bool().get(out) != simdjson::SUCCESS) throw MappingError("", "is not true or false");
}
// The quick reader's counterparts: false when the value does not read (the full reader then
// says why).
namespace ondemand = simdjson::ondemand;

bool QuickValue(ondemand::value& value, std::string& out);
inline bool QuickValue(ondemand::value& value, int64_t& out) { return value.get_int64().get(out) == simdjson::SUCCESS; }
inline bool QuickValue(ondemand::value& value, int32_t& out) {
  int64_t number = 0;
  if (value.get_int64().get(number) != simdjson::SUCCESS || !FitsInt32(number)) return false;
  out = static_cast<int32_t>(number);
  return true;
}
// A number as the full reader gives it. That one takes a literal without a fraction or an
// exponent as a whole number first and then converts it ("-0" becomes 0), and refuses such a
// literal beyond 64 bits; the quick reader's own kernel misreads some literals of twenty digits
// and more. Literals of up to 19 characters avoid both: every whole one fits in 64 bits, and
// both readers round each the same.
inline bool QuickValue(ondemand::value& value, double& out) {
  if (value.get_double().get(out) != simdjson::SUCCESS) return false;
  // The token runs to the next comma or bracket: whitespace after the number may follow.
  std::string_view token = value.raw_json_token();
  if (token.size() > 19) {
    size_t end = 0;
    while (end < token.size() && token[end] != ' ' && token[end] != '\t' && token[end] != '\n' && token[end] != '\r') ++end;
    if (end > 19) return false;
    token = token.substr(0, end);
  }
  // Every double from 2^52 on is whole; below, one is when it survives the trip through int64.
  const bool whole = !(std::abs(out) < 0x1p52) || static_cast<double>(static_cast<int64_t>(out)) == out;
  if (whole && token.find_first_of(".eE") == std::string_view::npos) out += 0.0;
  return true;
}
inline bool QuickValue(ondemand::value& value, float& out) {
  double number = 0;
  if (!QuickValue(value, number) || !FitsFloat(number)) return false;
  out = static_cast<float>(number);
  return true;
}
inline bool QuickValue(ondemand::value& value, bool& out) { return value.get_bool().get(out) == simdjson::SUCCESS; }
// Whether `value` is the JSON null (then taken); false also when it does not read.
inline bool QuickNull(ondemand::value& value, bool& isNull) { return value.is_null().get(isNull) == simdjson::SUCCESS; }

void WriteValue(std::string& out, const std::string& value);
void WriteValue(std::string& out, int32_t value);
void WriteValue(std::string& out, int64_t value);
void WriteValue(std::string& out, float value);
void WriteValue(std::string& out, double value);
void WriteValue(std::string& out, bool value);

// A record type with a mapping; each record's header marks it.
template <class T>
inline constexpr bool kMapped = false;
template <class T>
concept MappedRecord = kMapped<T>;

template <class T>
inline constexpr bool kIsList = false;
template <class T>
inline constexpr bool kIsList<std::vector<T>> = true;

// Every overload is declared before any is defined, so each finds the others.
template <class T>
void ReadValue(element value, std::optional<T>& out);
template <class T>
void WriteValue(std::string& out, const std::optional<T>& value);
template <class T>
void ReadValue(element value, std::vector<T>& out);
template <class T>
void WriteValue(std::string& out, const std::vector<T>& values);
template <MappedRecord R>
void ReadValue(element value, R& out);
template <MappedRecord R>
void WriteValue(std::string& out, const R& record);
template <class T>
bool QuickValue(ondemand::value& value, std::optional<T>& out);
template <class T>
bool QuickValue(ondemand::value& value, std::vector<T>& out);
template <MappedRecord R>
bool QuickValue(ondemand::value& value, R& out);

template <class T>
[[gnu::flatten]] void ReadValue(element value, std::vector<T>& out) {
  simdjson::dom::array array;
  if (value.get_array().get(array) != simdjson::SUCCESS) throw MappingError("", "is not a list");
  out.clear();
  out.reserve(array.size());
  // A list of records looks its mapping up once, not per item.
  auto read = [&] {
    if constexpr (MappedRecord<T>) {
      return [&m = MappingFor<T>()](element item, T& slot) { m.ReadObject(item, slot); };
    } else {
      return [](element item, T& slot) { ReadValue(item, slot); };
    }
  }();
  size_t index = 0;
  for (element item : array) {
    T& slot = out.emplace_back();
    try {
      if (!item.is_null()) read(item, slot);
    } catch (const MappingError& e) {
      throw e.Below("[" + std::to_string(index) + "]");
    }
    ++index;
  }
}

template <class T>
[[gnu::flatten]] bool QuickValue(ondemand::value& value, std::vector<T>& out) {
  ondemand::array array;
  if (value.get_array().get(array) != simdjson::SUCCESS) return false;
  out.clear();
  auto read = [&] {
    if constexpr (MappedRecord<T>) {
      return [&m = MappingFor<T>()](ondemand::value& item, T& slot) { return m.QuickObject(item, slot); };
    } else {
      return [](ondemand::value& item, T& slot) { return QuickValue(item, slot); };
    }
  }();
  for (auto next : array) {
    ondemand::value item;
    bool isNull = false;
    if (std::move(next).get(item) != simdjson::SUCCESS || !QuickNull(item, isNull)) return false;
    T& slot = out.emplace_back();
    if (!isNull && !read(item, slot)) return false;
  }
  return true;
}

template <class T>
void WriteValue(std::string& out, const std::vector<T>& values) {
  out += '[';
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    WriteValue(out, values[i]);
  }
  out += ']';
}

template <MappedRecord R>
void ReadValue(element value, R& out) {
  MappingFor<R>().ReadObject(value, out);
}

template <MappedRecord R>
void WriteValue(std::string& out, const R& record) {
  MappingFor<R>().WriteObject(out, record);
}

template <MappedRecord R>
bool QuickValue(ondemand::value& value, R& out) {
  return MappingFor<R>().QuickObject(value, out);
}

template <class T>
void ReadValue(element value, std::optional<T>& out) {
  // A list that is there already is refilled in its own storage (its reader empties it first).
  if constexpr (kIsList<T>) {
    if (!out) out.emplace();
  } else {
    out.emplace();
  }
  ReadValue(value, *out);
}

template <class T>
bool QuickValue(ondemand::value& value, std::optional<T>& out) {
  if constexpr (kIsList<T>) {
    if (!out) out.emplace();
  } else {
    out.emplace();
  }
  return QuickValue(value, *out);
}

template <class T>
void WriteValue(std::string& out, const std::optional<T>& value) {
  if (value) {
    WriteValue(out, *value);
  } else {
    out += "null";
  }
}

// ---- records ------------------------------------------------------------------------------

template <class R>
class Mapping {
 public:
  explicit Mapping(KeyMatch match) : match_(match) {}

  template <class T>
  Mapping&& Field(const char* key, T R::*member) && {
    // The member by its place in the record, read and written by plain functions: one
    // indirect call per value, no closure.
    // Which fields an object named is kept as bits of one word.
    if (fields_.size() == 64) throw std::logic_error("a mapping holds at most 64 fields");
    const R& probe = Defaults();
    const size_t offset = static_cast<size_t>(reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe));
    fields_.push_back({key, offset, KindOf<T>(), [](element value, void* field) { ReadValue(value, *static_cast<T*>(field)); },
                       [](ondemand::value& value, void* field) { return QuickValue(value, *static_cast<T*>(field)); },
                       [](std::string& out, const void* field) { WriteValue(out, *static_cast<const T*>(field)); },
                       [](void* field, const void* initial) { *static_cast<T*>(field) = *static_cast<const T*>(initial); }});
    return std::move(*this);
  }

  // Fills `record` from a JSON object; throws MappingError (with an empty path for a value
  // that is not an object).
  void ReadObject(element value, R& record) const { ReadFields<false>(value, record); }

  // The same into a record read before: each field the object does not name goes back to its
  // default, and a list that is named is refilled in the storage it has (a stream of records
  // read one after another allocates nothing once its lists are large enough). Members that
  // are not fields are left as they are.
  void ReadObjectAgain(element value, R& record) const { ReadFields<true>(value, record); }

  // The quick reader's ReadObject and ReadObjectAgain: false when it leaves the text to the
  // full reader (the record then holds part of it).
  bool QuickObject(ondemand::value& value, R& record) const {
    ondemand::object object;
    return value.get_object().get(object) == simdjson::SUCCESS && QuickFields<false>(object, record);
  }
  template <bool kAgain>
  [[gnu::flatten]] bool QuickFields(ondemand::object& object, R& record) const {
    const size_t count = fields_.size();
    size_t next = 0;
    uint64_t named = 0;
    for (auto entry : object) {
      ondemand::field member;
      if (std::move(entry).get(member) != simdjson::SUCCESS || count == 0) return false;
      // The key as written, up to its closing quote: a key with escapes is left to the full reader.
      const char* key = member.key().raw();
      size_t i = next;
      if (!RawKeyIs(key, fields_[i].key)) {
        i = QuickFind(key, next);
        if (i == count) return false;
      }
      const FieldEntry& f = fields_[i];
      ondemand::value& value = member.value();
      bool isNull = false;
      if (!QuickNull(value, isNull)) return false;
      if (!isNull) {
        if (!Quick(f, value, reinterpret_cast<char*>(&record) + f.offset)) return false;
        if constexpr (kAgain) named |= uint64_t{1} << i;
      }
      next = i + 1 < count ? i + 1 : 0;
    }
    if constexpr (kAgain) ResetUnnamed(record, named);
    return true;
  }

  void WriteObject(std::string& out, const R& record) const {
    out += '{';
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (i) out += ',';
      AppendQuoted(out, fields_[i].key);
      out += ':';
      fields_[i].write(out, reinterpret_cast<const char*>(&record) + fields_[i].offset);
    }
    out += '}';
  }

 private:
  static const R& Defaults() {
    static const R defaults{};
    return defaults;
  }

  template <bool kAgain>
  [[gnu::flatten]] void ReadFields(element value, R& record) const {
    simdjson::dom::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS) throw MappingError("", "is not an object");
    const size_t count = fields_.size();
    if (count == 0) return;
    // Keys mostly come in the mapping's order: the field after the last one found is tried
    // first, exactly; any other search starts there too.
    size_t next = 0;
    uint64_t named = 0;
    for (auto entry : object) {
      size_t i = next;
      if (!SameKey(entry.key, fields_[i].key)) {
        i = Find(entry.key, next);
        if (i == count) continue;
      }
      const FieldEntry& f = fields_[i];
      char* field = reinterpret_cast<char*>(&record) + f.offset;
      try {
        if (!entry.value.is_null()) {
          Read(f, entry.value, field);
          if constexpr (kAgain) named |= uint64_t{1} << i;
        }
      } catch (const MappingError& e) {
        throw e.Below(std::string(f.key));
      }
      next = i + 1 < count ? i + 1 : 0;
    }
    if constexpr (kAgain) ResetUnnamed(record, named);
  }

  // Each field whose bit is not in `named` goes back to its default.
  void ResetUnnamed(R& record, uint64_t named) const {
    const char* initial = reinterpret_cast<const char*>(&Defaults());
    for (size_t i = 0; i < fields_.size(); ++i)
      if (!(named & (uint64_t{1} << i))) fields_[i].reset(reinterpret_cast<char*>(&record) + fields_[i].offset, initial + fields_[i].offset);
  }

  // The keys are a few letters: compared in place, not through a library call, as two words
  // that overlap for the lengths between (every load stays inside both keys).
  static bool SameKey(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    if (n >= 8 && n <= 16) return Word<uint64_t>(x) == Word<uint64_t>(y) && Word<uint64_t>(x + n - 8) == Word<uint64_t>(y + n - 8);
    if (n >= 4 && n < 8) return Word<uint32_t>(x) == Word<uint32_t>(y) && Word<uint32_t>(x + n - 4) == Word<uint32_t>(y + n - 4);
    for (size_t i = 0; i < n; ++i)
      if (x[i] != y[i]) return false;
    return true;
  }
  template <class W>
  static W Word(const char* p) {
    W w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }

  // Whether the key that starts at `raw` (past its opening quote, in the parser's padded text)
  // is `name` exactly as written. Field names are plain letters and digits: once a key's first
  // letters are the name's, a quote right after them ends the key.
  bool RawKeyIs(const char* raw, std::string_view name) const {
    const size_t n = name.size();
    if (raw[n] != '"') return false;
    const std::string_view key(raw, n);
    return SameKey(key, name) || (match_ != KeyMatch::Exact && KeysEqual(key, name, match_));
  }
  size_t QuickFind(const char* raw, size_t from) const {
    return FindFrom(from, [&](std::string_view name) { return RawKeyIs(raw, name); });
  }

  // The field for `key`, searched from `from` on and round; the field count when none.
  size_t Find(std::string_view key, size_t from) const {
    return FindFrom(from, [&](std::string_view name) { return SameKey(key, name) || (match_ != KeyMatch::Exact && KeysEqual(key, name, match_)); });
  }
  // The first field from `from` on and round whose name `is` takes; the field count when none.
  template <class Is>
  size_t FindFrom(size_t from, Is&& is) const {
    const size_t count = fields_.size();
    for (size_t n = 0; n < count; ++n) {
      const size_t i = from + n < count ? from + n : from + n - count;
      if (is(fields_[i].key)) return i;
    }
    return count;
  }

  // Numbers and truth values are read in place; every other kind through its reader.
  enum class Kind : uint8_t { Int32, Int64, Float, Double, Bool, Other };
  template <class T>
  static constexpr Kind KindOf() {
    if constexpr (std::is_same_v<T, int32_t>) return Kind::Int32;
    else if constexpr (std::is_same_v<T, int64_t>) return Kind::Int64;
    else if constexpr (std::is_same_v<T, float>) return Kind::Float;
    else if constexpr (std::is_same_v<T, double>) return Kind::Double;
    else if constexpr (std::is_same_v<T, bool>) return Kind::Bool;
    else return Kind::Other;
  }

  struct FieldEntry {
    std::string_view key;
    size_t offset;
    Kind kind;
    void (*read)(element, void*);
    bool (*quick)(ondemand::value&, void*);
    void (*write)(std::string&, const void*);
    void (*reset)(void*, const void*);
  };
  static void Read(const FieldEntry& f, element value, void* field) {
    switch (f.kind) {
      case Kind::Int32: ReadValue(value, *static_cast<int32_t*>(field)); break;
      case Kind::Int64: ReadValue(value, *static_cast<int64_t*>(field)); break;
      case Kind::Float: ReadValue(value, *static_cast<float*>(field)); break;
      case Kind::Double: ReadValue(value, *static_cast<double*>(field)); break;
      case Kind::Bool: ReadValue(value, *static_cast<bool*>(field)); break;
      case Kind::Other: f.read(value, field); break;
    }
  }

  static bool Quick(const FieldEntry& f, ondemand::value& value, void* field) {
    switch (f.kind) {
      case Kind::Int32: return QuickValue(value, *static_cast<int32_t*>(field));
      case Kind::Int64: return QuickValue(value, *static_cast<int64_t*>(field));
      case Kind::Float: return QuickValue(value, *static_cast<float*>(field));
      case Kind::Double: return QuickValue(value, *static_cast<double*>(field));
      case Kind::Bool: return QuickValue(value, *static_cast<bool*>(field));
      case Kind::Other: break;
    }
    return f.quick(value, field);
  }

  KeyMatch match_;
  std::vector<FieldEntry> fields_;
};

// Whether the memory of `text` goes on far enough past its end for the parser to read it in
// place (the parser reads in blocks); other texts are copied first.
inline bool ReadsInPlace(const std::string& text) { return text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING; }

// Parses `json` into the calling thread's reusable parser; the root element, or an error text.
// The element stays valid until the next parse on this thread. `inPlace`: the text's memory
// goes on readable for the parser's padding past its end (see ReadsInPlace), so it is not copied.
std::optional<element> ParseRoot(std::string_view json, std::string& error, bool inPlace = false);

// The record in `json`; none when the text is not JSON, its root is null or not an object, or
// a value does not fit its field: then `error` (when given) says why and where, beginning with
// `what` ("health data: \"kcal\" is not a 32-bit whole number").
// Parses `json` and hands its root to `fill`; false, with `error` as ReadRecord says, when either fails.
template <class Fill>
bool ReadRoot(std::string_view json, std::string* error, const char* what, bool inPlace, Fill&& fill) {
  std::string why;
  bool read = false;
  if (std::optional<element> root = ParseRoot(json, why, inPlace)) {
    try {
      fill(*root);
      read = true;
    } catch (const MappingError& e) {
      why = e.Path().empty() ? std::string("not a JSON object") : e.Message();
    }
  }
  if (error) *error = read ? std::string() : std::string(what) + ": " + why;
  return read;
}

// Starts the calling thread's quick reader on `json` (copied first unless `inPlace`); none when
// the text does not start as JSON. The document stays valid until the next start on this thread.
ondemand::document* QuickDocument(std::string_view json, bool inPlace);

// The quick reader alone: true when it read the whole text into `record` (`again`: as
// Mapping::ReadObjectAgain, else as ReadObject into a record made afresh); false when it leaves
// the text to the full reader, and `record` holds part of it.
template <MappedRecord R>
bool QuickRead(std::string_view json, R& record, bool again, bool inPlace = false) {
  ondemand::document* doc = QuickDocument(json, inPlace);
  ondemand::object object;
  if (!doc || doc->get_object().get(object) != simdjson::SUCCESS) return false;
  const Mapping<R>& m = MappingFor<R>();
  if (!(again ? m.template QuickFields<true>(object, record) : m.template QuickFields<false>(object, record))) return false;
  // Nothing may follow the root.
  return doc->current_location().error() == simdjson::OUT_OF_BOUNDS;
}

// The full reader alone, as ReadRecord and ReadRecordAgain say.
template <MappedRecord R>
bool FullRead(std::string_view json, R& record, bool again, std::string* error, const char* what, bool inPlace = false) {
  return ReadRoot(json, error, what, inPlace, [&](element root) {
    if (again) {
      MappingFor<R>().ReadObjectAgain(root, record);
    } else {
      MappingFor<R>().ReadObject(root, record);
    }
  });
}

template <MappedRecord R>
std::optional<R> ReadRecord(std::string_view json, std::string* error, const char* what, bool inPlace = false) {
  std::optional<R> record(std::in_place);
  if (QuickRead(json, *record, false, inPlace)) {
    if (error) error->clear();
    return record;
  }
  record.emplace();
  if (!FullRead(json, *record, false, error, what, inPlace)) record.reset();
  return record;
}

// The same into `record`, read before (Mapping::ReadObjectAgain): its lists keep their storage.
// On failure `record` holds part of the text and is not to be used.
template <MappedRecord R>
bool ReadRecordAgain(std::string_view json, R& record, std::string* error, const char* what, bool inPlace = false) {
  if (QuickRead(json, record, true, inPlace)) {
    if (error) error->clear();
    return true;
  }
  return FullRead(json, record, true, error, what, inPlace);
}

template <MappedRecord R>
std::string WriteRecord(const R& record) {
  std::string out;
  WriteValue(out, record);
  return out;
}

}  // namespace Tavrel::json
