// The substitution tables as the settings give them (hexadecimal text), and content restored
// through them with any window sizes: a table is a permutation or refused, and restoring what
// was stored through its inverse gives the bytes back, however the file is cut into reads.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "content/ContentSubstitution.h"
#include "content/DataHelperGet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The whole input as a table's text, and as hex of any length.
  if (const auto table = Tavrel::TableFromHex(text)) {
    if (!Tavrel::InvertTable(*table)) std::abort();
  }
  if (const auto bytes = Tavrel::DecodeHex(text)) {
    const std::string again = Tavrel::EncodeHex(*bytes);
    if (again.size() != text.size() || !Tavrel::DecodeHex(again) || *Tavrel::DecodeHex(again) != *bytes) std::abort();
  }

  // Then: up (4 bytes), down (4 bytes), a starting position (8 bytes), a piece size (1 byte),
  // and the content.
  if (size < 17) return 0;
  int32_t up, down;
  int64_t position;
  std::memcpy(&up, data, 4);
  std::memcpy(&down, data + 4, 4);
  std::memcpy(&position, data + 8, 8);
  const size_t piece = data[16] + 1u;
  std::vector<uint8_t> plain(data + 17, data + size);

  Tavrel::SubstitutionTable table;
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  const auto length = static_cast<int64_t>(plain.size());
  const auto windows = Tavrel::SubstitutionWindows::For(length, up, down);
  if (windows.headEnd < 0 || windows.headEnd > windows.tailStart || windows.tailStart > windows.length) std::abort();

  std::vector<uint8_t> stored = plain;
  Tavrel::SubstituteInPlace(*Tavrel::InvertTable(table), windows, 0, stored);
  if (Tavrel::DataHelperGet(up, down, table).GetData(stored) != plain) std::abort();
  for (size_t at = 0; at < stored.size(); at += piece)
    Tavrel::SubstituteInPlace(table, windows, static_cast<int64_t>(at), std::span<uint8_t>(stored).subspan(at, std::min(piece, stored.size() - at)));
  if (stored != plain) std::abort();
  // Any position at all, even one whose bytes would pass the largest position.
  Tavrel::SubstituteInPlace(table, windows, position, stored);
  return 0;
}
