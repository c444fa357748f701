/*
 * Checks the substitution functions against each other and against positions worked out by hand.
 * Tables come from seeded shuffles, so expected values are taken from the table itself or its
 * inverse and never written as literals. Round trips store through the inverse and restore through
 * the table, while the remaining tests cover window arithmetic at the integer limits and the
 * refusal of malformed tables.
 */
#include "content/ContentSubstitution.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cctype>
#include <numeric>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using Tavrel::SubstitutionTable;
using Tavrel::SubstitutionWindows;

// Shuffling the identity keeps each value exactly once, so the result can be inverted for any
// seed. The order std::shuffle gives may differ between standard libraries, so tests must not rely
// on particular entries.
SubstitutionTable Permutation(uint32_t seed) {
  SubstitutionTable t{};
  std::iota(t.begin(), t.end(), 0);
  std::shuffle(t.begin(), t.end(), std::mt19937(seed));
  return t;
}

TEST(ContentSubstitution, StoringThroughTheInverseThenRestoringGivesThePlainBytes) {
  const SubstitutionTable table = Permutation(7);
  const auto inverse = Tavrel::InvertTable(table);
  ASSERT_TRUE(inverse);
  std::vector<uint8_t> plain(5000);
  std::mt19937 rng(1);
  for (auto& b : plain) b = static_cast<uint8_t>(rng());

  // The head is [0, 400) and the tail starts at 5000 - 200 - 1 = 4799, leaving 400 to 4798 plain.
  const auto windows = SubstitutionWindows::For(5000, 400, 200);
  std::vector<uint8_t> stored = plain;
  Tavrel::SubstituteInPlace(*inverse, windows, 0, stored);
  // Restore in uneven pieces, each by its own file position: the same as restoring at once.
  std::vector<uint8_t> restored = stored;
  // Pieces of 1, 4, 13, 40 and so on start at 0, 1, 5, 18, 58, 179, 543, 1636 and 4916. The one
  // from 179 crosses the head's end at 400 and the one from 1636 crosses the tail's start at 4799.
  for (size_t at = 0, piece = 1; at < restored.size(); at += piece, piece = piece * 3 + 1) {
    const size_t n = std::min(piece, restored.size() - at);
    Tavrel::SubstituteInPlace(table, windows, static_cast<int64_t>(at), std::span<uint8_t>(restored).subspan(at, n));
  }
  EXPECT_EQ(restored, plain);
  for (int64_t p = 0; p < 5000; ++p) {
    // Inside a window a permutation may map a byte to itself, so only the plain positions can be
    // compared.
    if (windows.Substituted(p)) continue;
    ASSERT_EQ(stored[p], plain[p]) << "position " << p << " is stored plain";
  }
}

TEST(ContentSubstitution, WindowsOfExtremeLengthsAndSizesAreExactNotWrapped) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max(), kIntMin = std::numeric_limits<int32_t>::min();
  struct Case {
    int64_t length;
    int32_t up, down;
    int64_t headEnd, tailStart;
  };
  // With down = kIntMin the exact tail start lies above kMax and is clamped to it. With length 10
  // and the largest windows it is negative and is raised to headEnd, 10. A negative length counts
  // as 0.
  for (const Case& c : {Case{kMax, 0, kIntMin, 0, kMax}, Case{kMax, 0, -1, 0, kMax}, Case{kMax, kIntMax, kIntMax, kIntMax, kMax - kIntMax - 1},
                        Case{kMax, kIntMin, 0, 0, kMax - 1}, Case{10, kIntMax, kIntMax, 10, 10}, Case{-5, 3, 3, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.length) + " " + std::to_string(c.up) + " " + std::to_string(c.down));
    const auto w = SubstitutionWindows::For(c.length, c.up, c.down);
    EXPECT_EQ(w.headEnd, c.headEnd);
    EXPECT_EQ(w.tailStart, c.tailStart);
  }
  // Bytes said to sit at the very end of the positions: only the window's part is looked up.
  const SubstitutionTable table = Permutation(3);
  std::vector<uint8_t> bytes = {1, 2, 3, 4};
  // The tail starts at kMax - 1 - 1 = kMax - 2, so the first two bytes are looked up. The third
  // sits at kMax, which is the length and therefore plain, and the fourth has no valid position.
  Tavrel::SubstituteInPlace(table, SubstitutionWindows::For(kMax, 0, 1), kMax - 2, bytes);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{table[1], table[2], 3, 4}));
}

TEST(ContentSubstitution, OnlyPermutationsInvert) {
  SubstitutionTable repeated = Permutation(3);
  // One value now occurs twice and another is missing, so no inverse can exist.
  repeated[17] = repeated[200];
  EXPECT_FALSE(Tavrel::InvertTable(repeated));
  const SubstitutionTable table = Permutation(3);
  const SubstitutionTable inverse = *Tavrel::InvertTable(table);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(table[inverse[v]], v);
}

TEST(ContentSubstitution, TableFromHex) {
  const SubstitutionTable table = Permutation(11);
  const std::string good = Tavrel::EncodeHex(table);
  std::string upper = good;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string repeated = good;
  // Byte 0 takes the value of byte 1, which keeps the length and digits valid and leaves only the
  // permutation check to fail.
  repeated.replace(0, 2, good.substr(2, 2));
  std::string notHex = good;
  // The message counts characters from 1, so index 100 is reported as 101.
  notHex[100] = 'x';
  const struct {
    const char* name;
    std::string hex;
    const char* problem;  // empty: accepted
  } cases[] = {
      {"lower case", good, ""},
      {"upper case", upper, ""},
      {"short", good.substr(0, 510), "found 510"},
      {"long", good + "00", "found 514"},
      {"not hex", notHex, "character 101 is not a hexadecimal digit"},
      {"repeated value", repeated, "not a permutation"},
  };
  for (const auto& c : cases) {
    std::string problem;
    const auto parsed = Tavrel::TableFromHex(c.hex, &problem);
    if (std::string(c.problem).empty()) {
      ASSERT_TRUE(parsed) << c.name << ": " << problem;
      EXPECT_EQ(*parsed, table) << c.name;
    } else {
      EXPECT_FALSE(parsed) << c.name;
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
    }
  }
}

}  // namespace
