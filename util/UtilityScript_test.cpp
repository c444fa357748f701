// The helpers of UtilityScript: path composition from the engine's roots, MD5 against known
// digests, the local second stamp and its rounding, HTTP date texts into local time, folder
// copies on real files, size texts at the unit boundaries, the random helpers, the screen
// checks and the permission walk.
#include "util/UtilityScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/WebRequest.h"
#include "TestSupport.h"
#include "engine/Application.h"
#include "util/PermissionService.h"
#include "device/HandleSDK.h"
#include "engine/GameObject.h"
#include "engine/plugin/RecordingBackend.h"
#include "settings/DeploymentSettings.h"

using Common::DateTime;
using Common::UtilityScript;
using engine::LogType;
using tavrel::test::EngineHarness;
using tavrel::test::LogRecorder;
using tavrel::test::ReadFile;
using tavrel::test::TempDir;
namespace fs = std::filesystem;

namespace {

// 28800 seconds. At this offset the stamp's local starting point of 08:00 cancels out, so a stamp
// equals the rounded Unix time.
constexpr int32_t kUtc8 = 8 * 3600;

// Sets the process's time zone for one test and puts the previous one back.
class ScopedTimeZone {
 public:
  // The old value is copied into a std::string before setenv runs, because setenv may invalidate
  // the pointer that getenv returned. tzset then makes the C library reread TZ; the destructor
  // repeats that call after restoring.
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

// duration_cast cuts toward zero where the clock's tick is coarser than a nanosecond, so the stamp
// rows lying one nanosecond beside a half second need a clock with nanosecond ticks. The largest
// row, about 2.1e18, is well inside int64_t.
std::chrono::system_clock::time_point AtUnixNanos(int64_t nanos) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(nanos)));
}

}  // namespace

TEST(UtilityScriptPathsTest, ComposedFromTheEngineRoots) {
  struct Row {
    const char* persistent;
    const char* fileUrl;
  };
  const std::vector<Row> rows = {
      {"/data/x", "file:///data/x"},
      {"file:///sdcard/app", "file:///sdcard/app"},
      {"jar:file:///data/app.apk!/assets", "jar:file:///data/app.apk!/assets"},  // "file://" anywhere
      {"/data/50% off #1?\xff", "file:///data/50%25%20off%20%231%3F%FF"},     // a path's bytes escaped
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.persistent);
    engine::EngineOptions options;
    options.persistentDataPath = r.persistent;
    options.streamingAssetsPath = "/opt/app/assets";
    engine::Engine e(options);
    EXPECT_EQ(UtilityScript::GetPersistentDataPath(), r.persistent);
    EXPECT_EQ(UtilityScript::GetStreamingAssetsPath(), "/opt/app/assets");
    EXPECT_EQ(UtilityScript::GetPersistentDataFilePath(), r.fileUrl);
    EXPECT_EQ(UtilityScript::ResPath(), std::string(r.persistent) + "/Android/");
    EXPECT_EQ(UtilityScript::ResURLPath(), std::string(r.fileUrl) + "/Android/");
    if (std::string(r.persistent).find("file://") == std::string::npos)
      EXPECT_EQ(engine::FileUrlPath(UtilityScript::ResURLPath()), UtilityScript::ResPath()) << "the URL names the same folder";
    EXPECT_EQ(UtilityScript::GetABPath(), "/opt/app/assets/../../BuildData/InnerPackages/ab/");
  }
}

TEST(UtilityScriptPathsTest, PlatformDeviceAndFrameRateComeFromTheEngine) {
  for (int platform : {0, 1, 2}) {
    engine::EngineOptions options;
    options.platform = platform;
    options.deviceUniqueIdentifier = "device-" + std::to_string(platform);
    EngineHarness h(options);
    EXPECT_EQ(UtilityScript::GetCurrentPlatform(), platform);
    EXPECT_EQ(UtilityScript::DeviceUniqueIdentifier(), "device-" + std::to_string(platform));
    UtilityScript::FixedFrameRate();
    EXPECT_EQ(engine::Application::TargetFrameRate(), 200);
  }
}

TEST(UtilityScriptTest, Md5KnownDigests) {
  struct Row {
    // A std::string and not a C string, since one row has a zero byte between "a" and "b". With
    // its explicit length of 3 that text reaches the digest whole; cut at the zero it would give
    // the digest of "a".
    std::string text;
    const char* digest;
  };
  const std::vector<Row> rows = {
      // The test suite of RFC 1321.
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // UTF-8 bytes, and a zero byte inside the text.
      {"时间转换错误", "41984f8124833c8064161ab4921f5f6b"},
      {"Grüße, 拳击!", "3066943d762335cd25ce861e3a780394"},
      {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
  };
  for (const Row& r : rows) EXPECT_EQ(UtilityScript::MD5Encrypt32Small(r.text), r.digest) << r.text;
}

TEST(UtilityScriptTest, TimeStampRoundsHalfToEvenOnTheLocalClock) {
  constexpr int64_t kSecond = 1000000000;
  struct Row {
    int64_t unixNanos;
    int32_t offset;
    const char* stamp;
  };
  // The stamp is Unix time plus offset minus 28800, then rounded: at offset 0, 1734429600 gives
  // 1734400800, and 0 at -18000 gives -46800. Exact halves go to the even neighbour, so 2.5 gives
  // 2, 3.5 gives 4, -1.5 and -2.5 both give -2, and -0.5 prints "0" without a sign. The last two
  // rows sit just inside the 32-bit range; -2147483648.5 rounds up to the even minimum and still
  // fits.
  const std::vector<Row> rows = {
      {1734429600 * kSecond, kUtc8, "1734429600"},  // at UTC+8 the stamp is the Unix time
      {1734429600 * kSecond, 0, "1734400800"},
      {0, -5 * 3600, "-46800"},
      {2 * kSecond + kSecond / 2, kUtc8, "2"},
      {3 * kSecond + kSecond / 2, kUtc8, "4"},
      {2 * kSecond + kSecond / 2 + 1, kUtc8, "3"},
      {2 * kSecond + kSecond / 2 - 1, kUtc8, "2"},
      {-kSecond / 2, kUtc8, "0"},
      {-kSecond - kSecond / 2, kUtc8, "-2"},
      {-2 * kSecond - kSecond / 2, kUtc8, "-2"},
      {2147483647 * kSecond + kSecond / 2 - 1000, kUtc8, "2147483647"},
      {-2147483648LL * kSecond - kSecond / 2, kUtc8, "-2147483648"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(UtilityScript::GetTimeStamp(AtUnixNanos(r.unixNanos), r.offset), r.stamp) << r.unixNanos;

  // 2147483647.5 rounds to the even 2147483648, which a 32-bit stamp cannot hold.
  EXPECT_THROW(UtilityScript::GetTimeStamp(AtUnixNanos(2147483647 * kSecond + kSecond / 2), kUtc8),
               std::overflow_error);
  EXPECT_THROW(UtilityScript::GetTimeStamp(AtUnixNanos(-2147483649LL * kSecond), kUtc8), std::overflow_error);
}

TEST(UtilityScriptTest, TimeStampReadsTheRealClockAndZone) {
  // Brackets the stamp between two readings of the clock. std::time drops the fraction while the
  // stamp rounds, so a stamp taken at 10.7 s is 11 although both readings say 10; hence the extra
  // second on the upper bound.
  const auto stampAt = [](const char* tz) {
    ScopedTimeZone zone(tz);
    const int64_t before = std::time(nullptr);
    const int64_t stamp = std::stoll(UtilityScript::GetTimeStamp());
    const int64_t after = std::time(nullptr);
    return std::pair<int64_t, std::pair<int64_t, int64_t>>(stamp, {before, after + 1});
  };
  // POSIX zone texts count westwards, so "XST-8" is eight hours ahead of UTC. There the stamp
  // matches Unix time; under "UTC0" it is 28800 lower, which the shifted bounds below check.
  const auto [utc8, range8] = stampAt("XST-8");
  EXPECT_GE(utc8, range8.first);
  EXPECT_LE(utc8, range8.second);
  const auto [utc, range0] = stampAt("UTC0");
  EXPECT_GE(utc, range0.first - 28800);
  EXPECT_LE(utc, range0.second - 28800);
}

TEST(UtilityScriptTest, HttpDatesBecomeLocalTime) {
  struct Row {
    const char* text;
    int32_t offset;
    DateTime local;
  };
  const DateTime at18{2024, 12, 17, 18, 0, 0};
  const DateTime at10{2024, 12, 17, 10, 0, 0};
  // The rows cover three ways through the parser: text with "+0", text with "GMT" and the rest.
  // "+10:00" has no "+0" and so takes the general reader: 04:00 on the 18th less ten hours is
  // 18:00 UTC on the 17th, plus eight is 02:00 on the 18th.
  const std::vector<Row> rows = {
      {"Tue, 17 Dec 2024 10:00:00 GMT", kUtc8, at18},
      {"Tue, 17 Dec 2024 18:00:00 +08:00", kUtc8, at18},
      {"Tue, 17 Dec 2024 10:00:00 gmt", kUtc8, at18},        // upper-case test picks the GMT form
      {"Tue, 17 Dec 2024 10:00:00 GMT+0000", kUtc8, at18},   // "+0": "GMT" removed, offset form
      {"Tue, 17 Dec 2024 18:00:00 GMT+08:00", kUtc8, at18},
      {"Tue, 31 Dec 2024 20:00:00 GMT", kUtc8, {2025, 1, 1, 4, 0, 0}},
      {"Tue, 17 Dec 2024 10:00:00 GMT", 0, at10},
      {"Tue, 17 Dec 2024 10:00:00 GMT", -5 * 3600, {2024, 12, 17, 5, 0, 0}},
      // No "+0" and no "GMT": the general reader; a zone-less text stays as written.
      {"2024-12-17 10:00:00", kUtc8, at10},
      {"2024/12/17 10:00:00", kUtc8, at10},
      {"2024-12-17T10:00:00", kUtc8, at10},
      {"Tue, 17 Dec 2024 10:00:00", kUtc8, at10},
      {"2024-12-17T10:00:00Z", kUtc8, at18},
      {"Tue, 17 Dec 2024 05:00:00 -05:00", kUtc8, at18},
      {"Wed, 18 Dec 2024 04:00:00 +10:00", kUtc8, {2024, 12, 18, 2, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    LogRecorder log;
    EXPECT_EQ(UtilityScript::_FormattingGMT(r.text, r.offset), r.local);
    EXPECT_TRUE(log.Entries().empty());
  }
}

TEST(UtilityScriptTest, UnreadableHttpDatesLogAndGiveTheMinimum) {
  struct Row {
    const char* text;
    int32_t offset;
  };
  // 17 December 2024 was a Tuesday, so "Mon" contradicts the date; an offset of 25 hours is out of
  // range; and midnight on the first day of year 1 moved back by 3600 seconds has no DateTime to
  // hold it.
  const std::vector<Row> rows = {
      {"", kUtc8},
      {"not a date", kUtc8},
      {"Mon, 17 Dec 2024 10:00:00 GMT", kUtc8},     // wrong day name
      {"Tue, 17 Dec 2024 10:00 GMT", kUtc8},        // no seconds
      {"Tue, 32 Dec 2024 10:00:00 GMT", kUtc8},
      {"Tue, 17 Dec 2024 10:00:00 +08:00 GMT", kUtc8},  // "GMT" removed leaves a trailing space
      {"Tue, 17 Dec 2024 10:00:00 +25:00", kUtc8},
      {"Mon, 01 Jan 0001 00:00:00 GMT", -3600},     // local time before the year 1
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    LogRecorder log;
    EXPECT_EQ(UtilityScript::_FormattingGMT(r.text, r.offset), DateTime::MinValue());
    const auto entries = log.Entries();
    // ASSERT stops here on a wrong count, since the checks below index both entries. Their order
    // matters too: the exception first, the fixed error text second.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, LogType::Exception);
    // The exception names the text it read ("GMT" removed where the algorithm removes it).
    const std::string start = std::string("The date text \"") + std::string(r.text).substr(0, 16);
    // Sixteen characters are exactly "Tue, 17 Dec 2024", the part that stays the same whether or
    // not "GMT" was removed further on. Shorter texts are compared whole, and the empty one checks
    // only the opening quote.
    EXPECT_NE(entries[0].message.find(start), std::string::npos) << entries[0].message;
    EXPECT_EQ(entries[1].type, LogType::Error);
    EXPECT_EQ(entries[1].message, "时间转换错误...");
  }
}

TEST(UtilityScriptTest, HttpDatesFollowTheProcessTimeZone) {
  struct Row {
    const char* tz;
    const char* text;
    DateTime local;
  };
  // A POSIX rule that needs no installed zone data: one hour ahead of UTC in winter, two from the
  // last Sunday of March to the last Sunday of October. 10:00 GMT is therefore 11:00 in December
  // and 12:00 in July.
  const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
  const std::vector<Row> rows = {
      {"XST-8", "Tue, 17 Dec 2024 10:00:00 GMT", {2024, 12, 17, 18, 0, 0}},
      {"UTC0", "Tue, 17 Dec 2024 10:00:00 GMT", {2024, 12, 17, 10, 0, 0}},
      // The offset of the instant itself, summer time included.
      {kCentralEurope, "Tue, 17 Dec 2024 10:00:00 GMT", {2024, 12, 17, 11, 0, 0}},
      {kCentralEurope, "Mon, 01 Jul 2024 10:00:00 GMT", {2024, 7, 1, 12, 0, 0}},
  };
  for (const Row& r : rows) {
    ScopedTimeZone zone(r.tz);
    EXPECT_EQ(UtilityScript::_FormattingGMT(r.text), r.local) << r.tz << " " << r.text;
  }
}

TEST(UtilityScriptTest, SizeTextsAtEveryUnitBoundary) {
  struct Row {
    int64_t bytes;
    const char* text;
  };
  // Quotients are cut, not rounded: 1048575 is one byte short of 1 MB and gives 1023KB, and 1.5 GB
  // gives 1GB. There is no unit above GB, so 2^40 gives 1024GB. Negative counts are not divided,
  // so -2048 stays in bytes.
  const std::vector<Row> rows = {
      {0, "0B"},
      {1023, "1023B"},
      {1024, "1KB"},
      {1048575, "1023KB"},
      {1048576, "1MB"},
      {1073741823, "1023MB"},
      {1073741824, "1GB"},
      {1610612736, "1GB"},
      {1099511627776, "1024GB"},
      {INT64_MAX, "8589934591GB"},  // a quotient beyond 32 bits is shown, not wrapped
      {-1, "-1B"},
      {-2048, "-2048B"},
      {INT64_MIN, "-9223372036854775808B"},
  };
  for (const Row& r : rows) EXPECT_EQ(UtilityScript::ConvertToSizeStr(r.bytes), r.text) << r.bytes;
}

// Neither folder exists until a test writes into it, so the missing-source test can look for `out`
// to see that no destination was made.
class CopyFolderTest : public testing::Test {
 protected:
  TempDir root;
  fs::path Src() const { return root.Path() / "src"; }
  fs::path Dst() const { return root.Path() / "out" / "copy"; }
};

TEST_F(CopyFolderTest, CopiesNestedFoldersSkippingMetaFiles) {
  root.Write("src/a.meta", "meta");
  root.Write("src/a.metadata", "metadata");
  root.Write("src/b.txt", "new b");
  root.Write("src/one/c.txt", "c");
  root.Write("src/one/c.txt.meta", "meta");
  root.Write("src/one/two/three/d.bin", std::string("\0\1\2", 3));
  fs::create_directories(Src() / "empty");
  // Longer than the new text, so an overwrite that did not cut the old file would leave its tail
  // behind. `kept.txt` has no counterpart in the source and shows that the copy merges into the
  // destination.
  root.Write("out/copy/b.txt", "old b that is longer");
  root.Write("out/copy/kept.txt", "kept");

  LogRecorder log;
  UtilityScript::CopyFolder(Src().string(), Dst().string());

  EXPECT_EQ(log.Count(LogType::Error), 0);
  EXPECT_FALSE(fs::exists(Dst() / "a.meta"));
  EXPECT_FALSE(fs::exists(Dst() / "one" / "c.txt.meta"));
  EXPECT_EQ(ReadFile(Dst() / "a.metadata"), "metadata");
  EXPECT_EQ(ReadFile(Dst() / "b.txt"), "new b");
  EXPECT_EQ(ReadFile(Dst() / "kept.txt"), "kept");
  EXPECT_EQ(ReadFile(Dst() / "one" / "c.txt"), "c");
  EXPECT_EQ(ReadFile(Dst() / "one" / "two" / "three" / "d.bin"), std::string("\0\1\2", 3));
  EXPECT_TRUE(fs::is_directory(Dst() / "empty"));
}

TEST_F(CopyFolderTest, MissingSourceOrDestinationInsideItCopiesNothing) {
  {
    LogRecorder log;
    UtilityScript::CopyFolder((root.Path() / "nothing").string(), Dst().string());
    EXPECT_EQ(log.Count(LogType::Error, "源目录不存在"), 1);
    EXPECT_FALSE(fs::exists(root.Path() / "out"));
  }
  root.Write("src/a.txt", "a");
  root.Write("src/sub/b.txt", "b");
  // The source itself, a folder two levels down that does not exist yet, and a path with a "." in
  // it. With the trailing slash added to the source below, a plain comparison of the texts would
  // miss some of these.
  for (const fs::path& inside : {Src(), Src() / "sub" / "copy", Src() / "." / "new"}) {
    LogRecorder log;
    UtilityScript::CopyFolder(Src().string() + "/", inside.string());
    EXPECT_EQ(log.Count(LogType::Error, "inside it; nothing copied"), 1) << inside;
  }
  EXPECT_FALSE(fs::exists(Src() / "sub" / "copy"));
  EXPECT_FALSE(fs::exists(Src() / "new"));
  // A sibling whose name starts like the source is not inside it.
  UtilityScript::CopyFolder(Src().string(), Src().string() + "2");
  // "src2" starts with the letters of "src", so the inside check has to compare whole path parts.
  EXPECT_EQ(ReadFile(root.Path() / "src2" / "sub" / "b.txt"), "b");
}

TEST_F(CopyFolderTest, FileErrorsReachTheCallerAfterTheFilesBeforeThem) {
  root.Write("src/a.txt", "a");
  root.Write("src/sub/b.txt", "b");
  // A plain file takes the name the sub-folder needs, so the folder cannot be created. The failure
  // is both logged and thrown, and a.txt is already in place by then.
  root.Write("out/copy/sub", "a file where the sub-folder should go");

  LogRecorder log;
  EXPECT_THROW(UtilityScript::CopyFolder(Src().string(), Dst().string()), fs::filesystem_error);
  EXPECT_EQ(log.Count(LogType::Error, "创建失败"), 1);
  EXPECT_EQ(ReadFile(Dst() / "a.txt"), "a");  // files first, then the failing sub-folder
}

TEST(UtilityScriptScreenTest, TabletWhenTheDiagonalIsSevenInchesOrMore) {
  struct Row {
    int width, height;
    float dpi;
    bool tablet;
  };
  // The test is sqrt(width² + height²) / dpi >= 7. For 560 x 420 at 100 dpi the diagonal is
  // sqrt(490000) = 700 pixels, exactly 7 inches; at 559 it is just under. A density of 0 divides
  // to infinity, which counts as a tablet.
  const std::vector<Row> rows = {
      {1920, 1080, 440, false},  // about 5 inches
      {1080, 1920, 440, false},
      {2560, 1600, 320, true},  // about 9.4 inches
      {560, 420, 100, true},    // exactly 7 inches
      {559, 420, 100, false},
      {1920, 1080, 0, true},    // no density: an infinite diagonal
  };
  EngineHarness h;
  for (const Row& r : rows) {
    engine::Screen::SetResolution(r.width, r.height);
    engine::Screen::SetDpi(r.dpi);
    EXPECT_EQ(UtilityScript::CheckCurrentDeviceIsTablet(), r.tablet) << r.width << "x" << r.height << "@" << r.dpi;
  }
}

TEST(UtilityScriptScreenTest, OrientationAllowsOneLandscapeSide) {
  EngineHarness h;
  for (bool left : {true, false}) {
    // Each pass begins from the opposite of the expected portrait state, so the checks fail if the
    // call leaves those switches alone.
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    engine::Screen::SetAutorotateToPortrait(true);
    engine::Screen::SetAutorotateToPortraitUpsideDown(true);
    UtilityScript::SetScreenOrientation(left);
    EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::AutoRotation);
    EXPECT_EQ(engine::Screen::AutorotateToLandscapeLeft(), left);
    EXPECT_EQ(engine::Screen::AutorotateToLandscapeRight(), !left);
    EXPECT_FALSE(engine::Screen::AutorotateToPortrait());
    EXPECT_FALSE(engine::Screen::AutorotateToPortraitUpsideDown());
  }
}

TEST(UtilityScriptRandomTest, RandIntListIsAPermutation) {
  EngineHarness h;
  EXPECT_TRUE(UtilityScript::GetRandIntList(0).empty());
  EXPECT_TRUE(UtilityScript::GetRandIntList(-3).empty());
  EXPECT_EQ(UtilityScript::GetRandIntList(1), std::vector<int32_t>{0});
  for (int32_t count : {5, 100}) {
    std::vector<int32_t> list = UtilityScript::GetRandIntList(count);
    std::vector<int32_t> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> expected(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(sorted, expected) << count;
    // Five entries come out in order once in 120 shuffles, too often for a test, so only the long
    // list is compared with the unshuffled one.
    if (count == 100) {
      EXPECT_NE(list, expected);  // shuffled (identity: 1 in 100!)
    }
  }
  // Drawn from the engine's generator: the same seed gives the same order.
  engine::Random::InitState(7);
  const auto first = UtilityScript::GetRandIntList(20);
  engine::Random::InitState(7);
  EXPECT_EQ(UtilityScript::GetRandIntList(20), first);
}

TEST(UtilityScriptRandomTest, RangesFollowTheEngine) {
  EngineHarness h;
  bool sawMin = false, sawTop = false;
  for (int i = 0; i < 200; ++i) {
    // For integers the upper bound is excluded, so only 3 and 4 may appear; for floats both bounds
    // are allowed. Over 200 draws of two equally likely values, missing one has a chance of about
    // 1 in 2^199.
    const int32_t v = UtilityScript::GetRandomInt(3, 5);
    ASSERT_TRUE(v == 3 || v == 4) << v;
    (v == 3 ? sawMin : sawTop) = true;
    const float f = UtilityScript::GetRandomFloat(-1.5f, 2.5f);
    ASSERT_GE(f, -1.5f);
    ASSERT_LE(f, 2.5f);
  }
  EXPECT_TRUE(sawMin && sawTop);
  EXPECT_EQ(UtilityScript::GetRandomInt(4, 4), 4);
}

namespace {

// Grants what it was given and records every question and request in order.
class RecordingPermissions : public Common::PermissionService {
 public:
  explicit RecordingPermissions(std::vector<std::string> granted) : granted_(std::move(granted)) {}
  bool HasPermission(const std::string& name) override {
    // Questions and requests share one list, so a test can check how they interleave. A request
    // does not add to granted_, so asking again afterwards still gives false.
    calls.push_back("has " + name);
    return std::find(granted_.begin(), granted_.end(), name) != granted_.end();
  }
  void RequestPermission(const std::string& name) override { calls.push_back("request " + name); }
  std::vector<std::string> calls;

 private:
  std::vector<std::string> granted_;
};

// The current service is process-wide. TearDown puts the default back even when a test stops at a
// failed assertion, so the fake does not reach later tests.
class PermissionTest : public testing::Test {
 protected:
  void TearDown() override { Common::PermissionService::SetCurrent(nullptr); }
};

}  // namespace

TEST_F(PermissionTest, RequestsOnlyWhatIsNotGrantedInOrder) {
  auto fake = std::make_shared<RecordingPermissions>(
      std::vector<std::string>{"android.permission.BLUETOOTH", "android.permission.FOREGROUND_SERVICE"});
  Common::PermissionService::SetCurrent(fake);
  UtilityScript::RequestPermission();
  // Five permissions in fixed order: a granted one is only asked about, a missing one is requested
  // straight after its question and before the next is looked at.
  const std::vector<std::string> expected = {
      "has android.permission.BLUETOOTH",
      "has android.permission.BLUETOOTH_ADMIN",
      "request android.permission.BLUETOOTH_ADMIN",
      "has android.permission.FOREGROUND_SERVICE",
      "has android.permission.ACCESS_COARSE_LOCATION",
      "request android.permission.ACCESS_COARSE_LOCATION",
      "has android.permission.ACCESS_FINE_LOCATION",
      "request android.permission.ACCESS_FINE_LOCATION",
  };
  EXPECT_EQ(fake->calls, expected);
}

TEST_F(PermissionTest, DesktopGrantsEverythingAndIsRestoredByNull) {
  auto fake = std::make_shared<RecordingPermissions>(std::vector<std::string>{});
  Common::PermissionService::SetCurrent(fake);
  EXPECT_FALSE(Common::PermissionService::Current()->HasPermission("android.permission.BLUETOOTH"));
  Common::PermissionService::SetCurrent(nullptr);
  EXPECT_TRUE(Common::PermissionService::Current()->HasPermission("android.permission.BLUETOOTH"));
  UtilityScript::RequestPermission();  // nothing to ask of the desktop
  // The single call is the question asked before the reset; the walk after it went to the desktop
  // service and not to the fake.
  EXPECT_EQ(fake->calls.size(), 1u);
}

// Leaving for the health app goes through the bridge; without one the app still ends.
TEST(UtilityScriptAppQuit, OpensTheHealthAppThroughTheBridgeThenFinishes) {
  auto fake = std::make_shared<engine::plugin::RecordingBackend>();
  engine::plugin::Plugin::SetBackend(fake);
  Common::DeploymentSettings::SetCurrent({});
  tavrel::test::EngineHarness harness;
  auto* sdk = engine::GameObject::Create("HandleSDK")->AddComponent<Common::HandleSDK>();
  harness.Engine().Step(0.02);
  sdk->InitQuendaSDK("");
  // Drops what creation and initialisation recorded, so the comparison below holds the calls of
  // AppQuit alone. Their order counts: the health app has to be started before Finish() ends this
  // one.
  fake->ClearCalls();
  UtilityScript::AppQuit();
  EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"com.morvick.wear.HolmWearAndroid.startLocalApp(String \"com.qe.health\")",
                                                     "com.holm3d.player.HolmToAndroid.Finish()"}));
  engine::plugin::Plugin::SetBackend(nullptr);
}

TEST(UtilityScriptAppQuit, WithoutABridgeTheAppEnds) {
  tavrel::test::EngineHarness harness;
  tavrel::test::LogRecorder log;
  UtilityScript::AppQuit();
  EXPECT_TRUE(engine::Application::QuitRequested());
  EXPECT_EQ(log.Count(engine::LogType::Warning, "AppQuit: there is no device bridge"), 1);
}
