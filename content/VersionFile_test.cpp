// The version-file format: line splitting and the file map's faults.
#include "content/VersionFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace VF = Tavrel::VersionFile;

TEST(VersionFile, SplitsAtLineFeedsDroppingCarriageReturnsAndOneByteOrderMark) {
  // The last "\r" has no "\n" after it and is dropped all the same.
  EXPECT_EQ(VF::SplitLines("a\r\nb\n\nc\r"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(VF::SplitLines("a\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(VF::SplitLines("\xEF\xBB\xBFx", true), (std::vector<std::string>{"x"}));
  EXPECT_EQ(VF::SplitLines("\xEF\xBB\xBFx", false)[0], "\xEF\xBB\xBFx");
}

TEST(VersionFile, ParsesEntriesWithOptionalSizeAndHash) {
  const std::string hash(64, 'A');
  std::string fault;
  // The entries have 3, 4 and 5 fields, covering each optional field absent and present. The
  // upper-case hash must be accepted as written.
  const std::string line = "0,1,a/b;x,2,c,12;y,3,d,0," + hash;
  const auto entries = VF::ParseFileMap(line, &fault);
  ASSERT_TRUE(entries) << fault;
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].text, "0,1,a/b");
  EXPECT_FALSE((*entries)[0].size);
  EXPECT_EQ((*entries)[1].size, 12);
  EXPECT_EQ(VF::LowerHex((*entries)[2].sha256), std::string(64, 'a'));
  EXPECT_EQ((*entries)[2].path, "d");
  // The second of two entries with one path is named, wherever they stand.
  EXPECT_FALSE(VF::ParseFileMap("0,1,p;0,1,q;0,2,p", &fault));
  // Entries count from 0, so 2 is the last one. Its stamp differs from the first entry's, which
  // shows that the path alone makes a duplicate.
  EXPECT_EQ(fault, "file map entry 2: path \"p\" is listed twice");
  // An empty line is a success with no entries, distinct from the empty optional of a fault.
  EXPECT_TRUE(VF::ParseFileMap("", &fault)->empty());
}

TEST(VersionFile, RefusesPathsThatLeaveTheContentFolder) {
  for (const char* path : {"", "/abs", "a/../b", "..", "a//b", "./a", "a/", "a\\b"})
    EXPECT_FALSE(VF::CheckPath(path).empty()) << path;
  // Dots inside a longer name are fine; only a whole part "." or ".." is refused.
  for (const char* path : {"a", "1003/10031", "a.b/c..d"}) EXPECT_TRUE(VF::CheckPath(path).empty()) << path;
}

}  // namespace
