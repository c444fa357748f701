/*
 * Runs the record against real files in a temporary folder: versions written and read back, things
 * at the path that are not a record, and writes that cannot finish. The cases prepare the disk
 * themselves and judge by what Read returns, the problem text and what is left in the folder.
 */
#include "content/LoadedLayerRecord.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Tavrel::LayerVersion;
using Tavrel::LoadedLayerRecord;

TEST(LoadedLayerRecord, WrittenVersionReadsBackAndAWriteLeavesNoTemporaryFile) {
  tavrel::test::TempDir dir;
  const std::string path = (dir.Path() / "LoadedLayerVersion.txt").string();
  std::string problem;
  EXPECT_FALSE(LoadedLayerRecord::Read(path, &problem));
  EXPECT_EQ(problem, "") << "no record yet is not a problem";
  // The second text is shorter than the first, so bytes left over from "1.2.0" would show in the
  // comparison with "1.10\n" below.
  for (const char* version : {"1.2.0", "1.10"}) {
    LoadedLayerRecord::Write(path, *LayerVersion::Parse(version));
    const auto read = LoadedLayerRecord::Read(path, &problem);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(read->Text(), version);
  }
  EXPECT_EQ(tavrel::test::ReadFile(path), "1.10\n");
  // The one entry is the record; a temporary left beside it would make two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(LoadedLayerRecord, ARecordThatIsNotOneIsReportedAndReadsAsNone) {
  tavrel::test::TempDir dir;
  // The link's target holds a well-formed version, so following the link would give 9.9 and fail
  // that case.
  const fs::path target = dir.Write("elsewhere.txt", "9.9\n");
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"damaged", [&](const fs::path& p) { dir.Write(p.filename().string(), "1.x\n"); }},
      {"empty", [&](const fs::path& p) { dir.Write(p.filename().string(), ""); }},
      {"huge", [&](const fs::path& p) { dir.Write(p.filename().string(), std::string(100, '1')); }},
      {"a link to another file", [&](const fs::path& p) { fs::create_symlink(target, p); }},
      {"a folder", [&](const fs::path& p) { fs::create_directory(p); }},
      {"a pipe, which would never end", [&](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    // The case's index in the array, which needs `c` to be a reference, gives each case a path of
    // its own.
    const fs::path path = dir.Path() / (std::string("record-") + std::to_string(&c - cases));
    c.make(path);
    std::string problem;
    EXPECT_FALSE(LoadedLayerRecord::Read(path.string(), &problem)) << c.name;
    EXPECT_NE(problem.find(path.string()), std::string::npos) << c.name << ": " << problem;
  }
  EXPECT_EQ(tavrel::test::ReadFile(target), "9.9\n");
}

TEST(LoadedLayerRecord, AWriteThatCannotBeDoneThrowsAndKeepsTheEarlierRecord) {
  tavrel::test::TempDir dir;
  const std::string path = (dir.Path() / "record").string();
  LoadedLayerRecord::Write(path, *LayerVersion::Parse("3"));
  // This is the name LocalFile gives the temporary for "record". A folder there can be neither
  // unlinked nor created over, so the write stops before it touches the record.
  fs::create_directory(dir.Path() / ".record.new");
  fs::create_directory(dir.Path() / ".record.new/blocked");  // the temporary file's place cannot be cleared
  EXPECT_THROW(LoadedLayerRecord::Write(path, *LayerVersion::Parse("4")), std::runtime_error);
  EXPECT_EQ(LoadedLayerRecord::Read(path, nullptr)->Text(), "3");
  // Write does not ask for folders to be made, so a missing parent is a failure.
  EXPECT_THROW(LoadedLayerRecord::Write((dir.Path() / "no-such-folder" / "record").string(), *LayerVersion::Parse("4")), std::runtime_error);
}

}  // namespace
