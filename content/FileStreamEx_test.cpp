/*
 * Checks that a stored content file read through FileStreamEx comes back as the plain bytes,
 * straight through or by seeking, and that bad arguments and failed opens throw. The fixture
 * writes one random file through the inverse of table B, sets that table for the process and
 * collects the progress reports. Each test starts an engine harness with its platform code before
 * it opens a stream, because the constructor reads that code. The table and the hook are
 * process-wide, so the fixture clears both after each test.
 */
#include "content/FileStreamEx.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace {

using Tavrel::FileStreamEx;
using Tavrel::SeekOrigin;
using Tavrel::SubstitutionTable;

// With the 20,000-byte file the head window is positions 0 to 399. The tail window starts at
// 20,000 - 200 - 1 = 19,799, so it holds 201 bytes, one more than kDown.
constexpr int32_t kUp = 400;
constexpr int32_t kDown = 200;

// Shuffling distinct values gives a permutation, which is what makes an inverse table possible.
// The seed is fixed, so Stored and SetUp get the same table from separate calls.
SubstitutionTable TableB() {
  SubstitutionTable t{};
  std::iota(t.begin(), t.end(), 0);
  std::shuffle(t.begin(), t.end(), std::mt19937(42));
  return t;
}

std::string RandomBytes(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  std::mt19937 rng(seed);
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

engine::EngineOptions OnPlatform(int code) {
  engine::EngineOptions options;
  options.platform = code;
  return options;
}

// A content file as the publisher stores it: windows through the inverse of table B.
std::string Stored(const std::string& plain) {
  std::string s = plain;
  auto bytes = std::span<uint8_t>(reinterpret_cast<uint8_t*>(s.data()), s.size());
  // The windows come from the text's own length and the bytes start at file position 0, so a
  // stream opened with the same length, kUp and kDown undoes exactly these substitutions.
  Tavrel::SubstituteInPlace(*Tavrel::InvertTable(TableB()), Tavrel::SubstitutionWindows::For(static_cast<int64_t>(s.size()), kUp, kDown), 0, bytes);
  return s;
}

class FileStreamExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileStreamEx::SetTable(TableB());
    FileStreamEx::ProgressHook = [this](const std::string& path, float fraction) { reports.emplace_back(path, fraction); };
  }
  void TearDown() override {
    // The hook captures this fixture, so it must go before the fixture is destroyed; a later read
    // would otherwise write into a dead reports vector.
    FileStreamEx::ProgressHook = nullptr;
    FileStreamEx::SetTable(std::nullopt);
  }

  // Reads `count` bytes at the stream's position; returns them as text.
  static std::string ReadText(FileStreamEx& s, int32_t count) {
    std::vector<uint8_t> buf(static_cast<size_t>(count));
    const int32_t n = s.Read(buf, 0, count);
    return std::string(buf.begin(), buf.begin() + n);
  }

  // Members initialise in the order they are declared, and path uses both dir and plain, so those
  // two must stay above it.
  tavrel::test::TempDir dir;
  const std::string plain = RandomBytes(20'000, 5);
  const std::string path = dir.Write("pack.ab", Stored(plain)).string();
  std::vector<std::pair<std::string, float>> reports;
};

TEST_F(FileStreamExTest, ProbeThenStraightReadGivesThePlainFileAndReportsProgress) {
  tavrel::test::EngineHarness harness(OnPlatform(1));
  FileStreamEx s(kUp, kDown, static_cast<int64_t>(plain.size()), path);
  EXPECT_EQ(ReadText(s, 32), plain.substr(0, 32));
  EXPECT_TRUE(reports.empty()) << "no report after the first read";

  s.Seek(0, SeekOrigin::Begin);
  std::string all;
  int reads = 0;
  // 20,000 bytes in pieces of 4,096 make four full pieces and one of 3,616, so reads ends at 5.
  // The empty read that stops the loop is not counted but still reports, which gives 6 reports.
  for (std::string piece; !(piece = ReadText(s, 4096)).empty(); ++reads) all += piece;
  EXPECT_EQ(all, plain);
  ASSERT_EQ(reports.size(), static_cast<size_t>(reads + 1)) << "one report per later read, the last at the end";
  EXPECT_EQ(reports.front(), std::make_pair(path, 4096.0f / 20'000.0f));
  EXPECT_FLOAT_EQ(reports.back().second, 1.0f);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end(), [](auto& a, auto& b) { return a.second < b.second; }));
}

TEST_F(FileStreamExTest, SeekingReaderGetsThePlainBytesWhateverItsBuffer) {
  tavrel::test::EngineHarness harness(OnPlatform(2));
  // 0 and 1 turn the read-ahead off, 16 is smaller than many of the reads below, and 4096 is
  // larger than each of the small ones.
  for (int32_t bufferSize : {0, 1, 16, 4096}) {
    FileStreamEx s(kUp, kDown, static_cast<int64_t>(plain.size()), path, Tavrel::FileMode::Open, Tavrel::FileAccess::Read,
                   Tavrel::FileShare::Read, bufferSize);
    // A pack reader's pattern: the directory at the end, then entries here and there,
    // small and large, some running past the end of the file.
    std::mt19937 rng(static_cast<uint32_t>(bufferSize) + 9);
    s.Seek(-22, SeekOrigin::End);
    ASSERT_EQ(ReadText(s, 22), plain.substr(plain.size() - 22)) << "buffer " << bufferSize;
    for (int i = 0; i < 300; ++i) {
      const int64_t at = std::uniform_int_distribution<int64_t>(0, static_cast<int64_t>(plain.size()) + 10)(rng);
      const int32_t count = i % 3 == 0 ? std::uniform_int_distribution<int32_t>(1, 9000)(rng) : std::uniform_int_distribution<int32_t>(1, 40)(rng);
      if (i % 2 == 0) {
        s.Seek(at, SeekOrigin::Begin);
      } else {
        s.Seek(at - s.Position(), SeekOrigin::Current);
      }
      // substr cuts count at the end of the text but throws when at is past it, so at is compared
      // with the size first.
      const std::string expected = at < static_cast<int64_t>(plain.size()) ? plain.substr(static_cast<size_t>(at), static_cast<size_t>(count)) : "";
      ASSERT_EQ(ReadText(s, count), expected) << "buffer " << bufferSize << ", " << count << " bytes at " << at;
      ASSERT_EQ(s.Position(), at + static_cast<int64_t>(expected.size()));
    }
  }
}

TEST_F(FileStreamExTest, DesktopEditorGetsTheFileAsStored) {
  tavrel::test::EngineHarness harness(OnPlatform(0));
  FileStreamEx s(kUp, kDown, static_cast<int64_t>(plain.size()), path);
  EXPECT_EQ(ReadText(s, 30'000), tavrel::test::ReadFile(path));
}

TEST_F(FileStreamExTest, ReadAtAnOffsetFillsOnlyItsPlace) {
  tavrel::test::EngineHarness harness(OnPlatform(1));
  FileStreamEx s(kUp, kDown, static_cast<int64_t>(plain.size()), path);
  std::vector<uint8_t> buf(100, 0xEE);
  ASSERT_EQ(s.Read(buf, 10, 50), 50);
  EXPECT_EQ(std::string(buf.begin() + 10, buf.begin() + 60), plain.substr(0, 50));
  EXPECT_TRUE(std::all_of(buf.begin(), buf.begin() + 10, [](uint8_t b) { return b == 0xEE; }));
  EXPECT_TRUE(std::all_of(buf.begin() + 60, buf.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST_F(FileStreamExTest, PositionsPastMaxLengthAreAsStoredAndTheFractionStaysFinite) {
  tavrel::test::EngineHarness harness(OnPlatform(1));
  // The file is longer than its creator says: the windows follow maxLength, the rest is plain.
  const std::string longer = dir.Write("longer.ab", Stored(plain) + "tail-bytes").string();
  FileStreamEx s(kUp, kDown, static_cast<int64_t>(plain.size()), longer);
  // Positions 20,000 to 20,009 lie past maxLength and must come back unchanged, although the tail
  // window runs right up to 19,999.
  EXPECT_EQ(ReadText(s, 30'000), plain + "tail-bytes");
  EXPECT_EQ(ReadText(s, 10), "");
  ASSERT_EQ(reports.size(), 1u);
  // 20,010 bytes read of 20,000 would be 1.0005, so this holds only if the fraction is capped at
  // 1.
  EXPECT_FLOAT_EQ(reports.back().second, 1.0f);

  FileStreamEx unknown(kUp, kDown, 0, longer);
  EXPECT_EQ(ReadText(unknown, 5), Stored(plain).substr(0, 5)) << "with no length, no window";
  // The second read is the one that reports; with maxLength 0 a plain division would give no
  // finite fraction.
  ReadText(unknown, 5);
  EXPECT_FLOAT_EQ(reports.back().second, 1.0f);
}

TEST_F(FileStreamExTest, FailuresReachTheCaller) {
  tavrel::test::EngineHarness harness(OnPlatform(1));
  try {
    FileStreamEx missing(kUp, kDown, 10, dir.Str() + "/missing.ab");
    ADD_FAILURE() << "opened a missing file";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find("missing.ab"), std::string::npos) << e.what();
  }
  EXPECT_THROW(FileStreamEx(kUp, kDown, 10, path, Tavrel::FileMode::Truncate, Tavrel::FileAccess::Read), std::invalid_argument);
  // What is no plain file is refused at once: a pipe would hold the opener until someone wrote.
  ASSERT_EQ(::mkfifo((dir.Str() + "/pipe.ab").c_str(), 0600), 0);
  for (const std::string& other : {dir.Str() + "/pipe.ab", dir.Str(), std::string("/dev/zero")}) {
    try {
      FileStreamEx odd(kUp, kDown, 10, other);
      ADD_FAILURE() << "opened " << other;
    } catch (const std::system_error& e) {
      EXPECT_NE(std::string(e.what()).find(other + "\": not a plain file"), std::string::npos) << e.what();
    }
  }

  FileStreamEx s(kUp, kDown, static_cast<int64_t>(plain.size()), path);
  std::vector<uint8_t> buf(16);
  EXPECT_THROW(s.Read(buf, 8, 9), std::out_of_range);
  EXPECT_THROW(s.Read(buf, -1, 4), std::out_of_range);
  EXPECT_THROW(s.Seek(-1, SeekOrigin::Begin), std::invalid_argument);
  EXPECT_EQ(s.Position(), 0);
  s.Close();
  EXPECT_THROW(s.Read(buf, 0, 4), std::logic_error);

  FileStreamEx::SetTable(std::nullopt);
  EXPECT_THROW(FileStreamEx(kUp, kDown, 10, path), std::logic_error);
}

TEST_F(FileStreamExTest, ExtremeLengthsAndSeeksFailClearlyInsteadOfWrapping) {
  tavrel::test::EngineHarness harness(OnPlatform(1));
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  struct Window {
    int32_t down;
    int64_t maxLength;
  };
  // The tail window starts at maxLength - down - 1. The first two pairs pass the largest position
  // (kMax + 2 - 1 is kMax + 1), and the last two fall below the smallest (kMin - 0 - 1).
  for (const Window w : {Window{-2, kMax}, Window{std::numeric_limits<int32_t>::min(), kMax - 5}, Window{0, kMin},
                         Window{std::numeric_limits<int32_t>::max(), kMin + 10}}) {
    SCOPED_TRACE(std::to_string(w.down) + " " + std::to_string(w.maxLength));
    try {
      FileStreamEx s(kUp, w.down, w.maxLength, path);
      ADD_FAILURE() << "opened with a tail window outside the file positions";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("gives no file position for \"" + path + "\""), std::string::npos) << e.what();
    }
  }
  // With down at -1 the start equals maxLength, so both ends of the range are reached exactly. For
  // kMax the step maxLength + 1 would overflow on the way, although the result fits.
  EXPECT_NO_THROW(FileStreamEx(kUp, -1, kMin, path)) << "the edges themselves are positions";
  EXPECT_NO_THROW(FileStreamEx(kUp, -1, kMax, path));

  FileStreamEx s(kUp, kDown, static_cast<int64_t>(plain.size()), path);
  EXPECT_EQ(s.Seek(kMax, SeekOrigin::Begin), kMax);
  // One byte on from kMax, and kMax added to the file length of 20,000: neither sum fits a signed
  // 64-bit position.
  for (const auto& [offset, origin] : {std::pair{int64_t{1}, SeekOrigin::Current}, std::pair{kMax, SeekOrigin::End}}) {
    try {
      s.Seek(offset, origin);
      ADD_FAILURE() << "seeked past the largest position";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("passes the largest file position"), std::string::npos) << e.what();
    }
    EXPECT_EQ(s.Position(), kMax) << "a failed seek leaves the position";
  }
  // kMin + 1 is -kMax, so the sum is exactly 0.
  EXPECT_EQ(s.Seek(kMin + 1, SeekOrigin::Current), 0) << "a seek back from the largest position is exact";
  EXPECT_EQ(ReadText(s, 8), plain.substr(0, 8));
}

}  // namespace
