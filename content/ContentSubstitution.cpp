#include "content/ContentSubstitution.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace Tavrel {

SubstitutionWindows SubstitutionWindows::For(int64_t length, int32_t up, int32_t down) {
  SubstitutionWindows w;
  w.length = std::max<int64_t>(length, 0);
  w.headEnd = std::clamp<int64_t>(up, 0, w.length);
  // The tail window starts at L - down - 1; where it would overlap the head, the head
  // already covers the overlap.
  // Worked out in 128 bits: for any length and window the exact start, clamped, never a wrap.
  const __int128 tailStart = static_cast<__int128>(w.length) - down - 1;
  w.tailStart = static_cast<int64_t>(std::clamp<__int128>(tailStart, w.headEnd, w.length));
  return w;
}

void SubstituteInPlace(const SubstitutionTable& table, const SubstitutionWindows& windows, int64_t position, std::span<uint8_t> bytes) {
  const int64_t begin = position;
  // Bytes said to lie past the largest position count only up to it.
  const int64_t end = position > INT64_MAX - static_cast<int64_t>(bytes.size()) ? INT64_MAX : position + static_cast<int64_t>(bytes.size());
  auto apply = [&](int64_t from, int64_t to) {
    from = std::max(from, begin);
    to = std::min(to, end);
    if (to <= from) return;  // no overlap: a pointer to before the bytes would be undefined
    for (uint8_t *p = bytes.data() + (from - begin), *stop = bytes.data() + (to - begin); p < stop; ++p) *p = table[*p];
  };
  apply(0, windows.headEnd);
  apply(windows.tailStart, windows.length);
}

std::optional<SubstitutionTable> InvertTable(const SubstitutionTable& table) {
  SubstitutionTable inverse{};
  std::array<bool, 256> seen{};
  for (size_t stored = 0; stored < table.size(); ++stored) {
    const uint8_t plain = table[stored];
    if (seen[plain]) return std::nullopt;
    seen[plain] = true;
    inverse[plain] = static_cast<uint8_t>(stored);
  }
  return inverse;
}

std::optional<SubstitutionTable> TableFromHex(std::string_view hex, std::string* problem) {
  auto fail = [&](std::string why) -> std::optional<SubstitutionTable> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  if (hex.size() != 512) return fail("expected 512 hexadecimal digits (256 bytes), found " + std::to_string(hex.size()));
  const auto bytes = DecodeHex(hex);
  if (!bytes) {
    size_t bad = 0;
    while (bad < hex.size() && std::isxdigit(static_cast<unsigned char>(hex[bad]))) ++bad;
    return fail("character " + std::to_string(bad + 1) + " is not a hexadecimal digit");
  }
  // The tables must be permutations: content is prepared with their inverses.
  SubstitutionTable table{};
  std::array<int, 256> firstAt;
  firstAt.fill(-1);
  for (size_t i = 0; i < 256; ++i) {
    const uint8_t value = (*bytes)[i];
    if (firstAt[value] >= 0) {
      static const char* const digits = "0123456789abcdef";
      const std::string v{digits[value >> 4], digits[value & 15]};
      return fail("not a permutation of 0..255: byte " + std::to_string(i) + " repeats the value 0x" + v + " of byte " +
                  std::to_string(firstAt[value]));
    }
    firstAt[value] = static_cast<int>(i);
    table[i] = value;
  }
  return table;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::vector<uint8_t>> DecodeHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out(hex.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const int high = HexDigit(hex[2 * i]);
    const int low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return out;
}

std::string EncodeHex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

}  // namespace Tavrel
