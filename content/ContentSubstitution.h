// The head and tail byte substitution of content files, in one place for the readers that
// restore content (DataHelperGet, FileStreamEx) and the publisher that prepares it.
//
// A file of length L is stored with position p replaced through a 256-entry table when
// p < up or p >= L - down - 1 (the tail window holds the last down + 1 bytes); every other
// position is stored plain. A table maps a stored byte value (the index) to the plain value;
// the publisher stores through its inverse.
// Thread rules: pure functions, callable from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrel {

using SubstitutionTable = std::array<uint8_t, 256>;

// The substituted positions of one file: [0, headEnd) and [tailStart, length), disjoint
// (tailStart >= headEnd), so no byte is looked up twice. Positions at or past `length`
// are plain.
struct SubstitutionWindows {
  int64_t headEnd = 0;
  int64_t tailStart = 0;
  int64_t length = 0;

  static SubstitutionWindows For(int64_t length, int32_t up, int32_t down);
  bool Substituted(int64_t position) const { return position >= 0 && position < length && (position < headEnd || position >= tailStart); }
};

// Replaces, through `table`, the substituted positions among `bytes`, which hold the file
// positions [position, position + bytes.size()). Costs a look-up only for the bytes that
// fall in a window.
void SubstituteInPlace(const SubstitutionTable& table, const SubstitutionWindows& windows, int64_t position, std::span<uint8_t> bytes);

// The table that undoes `table`; none when `table` is not a permutation of 0..255.
std::optional<SubstitutionTable> InvertTable(const SubstitutionTable& table);

// A table written as 512 hexadecimal digits, as the settings file holds it. It must be a
// permutation of 0..255; otherwise none, with the problem in `problem` when given.
std::optional<SubstitutionTable> TableFromHex(std::string_view hex, std::string* problem = nullptr);

// Hexadecimal text, the form the settings give tables and keys in (either case is read,
// lower case is written). DecodeHex gives none for an odd length or a non-hex character.
std::optional<std::vector<uint8_t>> DecodeHex(std::string_view hex);
std::string EncodeHex(std::span<const uint8_t> bytes);

}  // namespace Tavrel
