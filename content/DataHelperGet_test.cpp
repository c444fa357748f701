/*
 * Compares GetData with results built position by position from hand-written ranges, then checks
 * how the process-wide table is set, used and cleared.
 */
#include "content/DataHelperGet.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using Tavrel::DataHelperGet;
using Tavrel::SubstitutionTable;

// A table that changes every value, so each substituted byte shows.
SubstitutionTable Shift() {
  // The value 255 wraps to 0, so the table is still a permutation.
  SubstitutionTable t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i + 1);
  return t;
}

TEST(DataHelperGet, SubstitutesTheHeadAndTheLastDownPlusOneBytes) {
  using Ranges = std::vector<std::pair<int, int>>;  // substituted [from, to)
  // For 1000 bytes with 400/200 the tail starts at 1000 - 200 - 1 = 799. At 601 bytes it starts at
  // 400, exactly where the head ends, so nothing stays plain.
  const struct {
    int length, up, down;
    Ranges substituted;
  } cases[] = {
      {1000, 400, 200, {{0, 400}, {799, 1000}}},
      {602, 400, 200, {{0, 400}, {401, 602}}},  // position 400 alone is plain
      {601, 400, 200, {{0, 601}}},
      {600, 400, 200, {{0, 600}}},
      {500, 400, 200, {{0, 500}}},
      {0, 400, 200, {}},
      {10, 0, 0, {{9, 10}}},  // no head; the tail is the last byte
      {10, 0, -1, {}},        // no window at all
      {10, 3, 20, {{0, 10}}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> input(c.length);
    // Since 7 is odd, any 256 neighbouring positions hold different values, so a misplaced byte
    // shows.
    for (int i = 0; i < c.length; ++i) input[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> before = input;
    std::vector<uint8_t> expected = input;
    for (auto [from, to] : c.substituted)
      for (int p = from; p < to; ++p) expected[p] = static_cast<uint8_t>(expected[p] + 1);

    EXPECT_EQ(DataHelperGet(c.up, c.down, Shift()).GetData(input), expected) << c.length << " bytes, " << c.up << "/" << c.down;
    EXPECT_EQ(input, before) << "the input is not changed";
  }
}

TEST(DataHelperGet, UsesTheProcessTableAndRefusesToGuessOne) {
  DataHelperGet::SetTable(std::nullopt);
  EXPECT_THROW(DataHelperGet(400, 200), std::logic_error);
  DataHelperGet::SetTable(Shift());
  // The head is position 0 and the tail starts at 3 - 0 - 1 = 2, so the middle byte stays 6.
  EXPECT_EQ(DataHelperGet(1, 0).GetData(std::vector<uint8_t>{5, 6, 7}), (std::vector<uint8_t>{6, 6, 8}));
  // The table outlives the test, so it is cleared for whatever runs next in the process.
  DataHelperGet::SetTable(std::nullopt);
}

}  // namespace
