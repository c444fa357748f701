// The device's files: a write stopped at any step leaves the old file or the new one whole, and
// a read refuses what is not a plain file of the expected size without reading it.
#include "content/LocalFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Common::LocalFile;

// A fresh folder for the running test, named by process and test so that parallel runs do not
// meet. Its destructor also clears the fault hook, so a test that stops at a failed ASSERT does
// not pass its hook on to the next.
struct Folder {
  fs::path path = fs::temp_directory_path() / ("localfile-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Folder() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() {
    LocalFile::SetFaultHook(nullptr);
    // A test may have taken the write permission away, and without it the contents could not be
    // removed.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(path);
  }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// Reads without LocalFile, so that a mistake there cannot hide itself. A file that cannot be
// opened gives an empty string.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Entries(const fs::path& folder) { return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {})); }

// Fails one step at a time. The first four come before the rename or are the rename itself, so the
// target keeps "old"; the folder's flush comes after it, so the target holds "new" although a
// fault is returned.
TEST(LocalFile, AWriteStoppedAtAnyStepLeavesTheOldFileWholeAndTheNextWriteWorks) {
  const struct {
    LocalFile::Step step;
    const char* after;  // what the target holds after the failed write
  } cases[] = {
      {LocalFile::Step::Create, "old"},     {LocalFile::Step::WriteBytes, "old"}, {LocalFile::Step::Flush, "old"},
      {LocalFile::Step::Rename, "old"},     {LocalFile::Step::FlushFolder, "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    Folder folder;
    const std::string target = folder / "Data/version.txt";
    // Runs before the hook is set, so the old file and its folder are there in each case.
    ASSERT_EQ(LocalFile::Write(target, "old", 0644, true), "");
    // Only the chosen step fails; those before it really run, so the temporary exists from the
    // flush step on and has to be cleaned up.
    LocalFile::SetFaultHook([&](LocalFile::Step step, const std::string&) { return step == c.step; });
    const std::string fault = LocalFile::Write(target, "new");
    EXPECT_NE(fault.find(target), std::string::npos) << "the fault names the file: " << fault;
    EXPECT_EQ(Contents(target), c.after);
    EXPECT_EQ(Entries(folder.path / "Data"), 1u) << "no temporary is left beside it";
    LocalFile::SetFaultHook(nullptr);
    // Shows that nothing the failed write left behind gets in the way of the next one.
    ASSERT_EQ(LocalFile::Write(target, "newer"), "");
    EXPECT_EQ(Contents(target), "newer");
  }
}

TEST(LocalFile, AWriteGoesThroughNoPlantedLinkAndReplacesALinkAtTheTarget) {
  Folder folder;
  const std::string outside = folder / "outside.txt";
  std::ofstream(outside) << "keep";
  fs::create_directories(folder.path / "root");
  const std::string target = folder / "root/FirstStart.bin";
  // A link where the temporary goes, and one at the target itself.
  fs::create_symlink(outside, folder.path / "root/.FirstStart.bin.new");
  // Unlinking the planted link removes the link itself and not the file it points to, so the
  // temporary is a new file.
  ASSERT_EQ(LocalFile::Write(target, "1"), "");
  fs::remove(target);
  fs::create_symlink(outside, target);
  // rename replaces the link at the target rather than writing to the file behind it.
  ASSERT_EQ(LocalFile::Write(target, "1"), "");
  EXPECT_EQ(Contents(outside), "keep");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(Contents(target), "1");
}

TEST(LocalFile, AFailedWriteIsReportedAndChangesNothing) {
  Folder folder;
  fs::create_directories(folder.path / "taken");
  // The temporary is written in full here; it is the rename that fails, since a file cannot
  // replace a folder.
  EXPECT_NE(LocalFile::Write(folder / "taken", "x"), "") << "a folder in the target's place";
  EXPECT_TRUE(fs::is_directory(folder.path / "taken"));
  std::ofstream(folder / "file") << "x";
  // The walk for missing folders stops at "file", which exists, so none is made and creating the
  // temporary below it fails.
  EXPECT_NE(LocalFile::Write(folder / "file/below", "x", 0644, true), "") << "a file in a folder's place";
  EXPECT_NE(LocalFile::Write(folder / "missing/file", "x"), "") << "folders are made only when asked";
  EXPECT_FALSE(fs::exists(folder.path / "missing"));
  // Root is not held back by permission bits, so the check would fail there.
  if (::geteuid() != 0) {
    // The file itself stays writable, but a write needs a new entry in the folder for its
    // temporary, and that is refused.
    fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_NE(LocalFile::Write(folder / "file", "y"), "") << "a folder that cannot be written";
    fs::permissions(folder.path, fs::perms::owner_all);
    EXPECT_EQ(Contents(folder / "file"), "x");
  }
}

TEST(LocalFile, AFlushNamesWhatIsNotThereAndReportsAFailedFlush) {
  Folder folder;
  std::ofstream(folder / "download") << "whole";
  EXPECT_EQ(LocalFile::FlushBytes(folder / "download"), "");
  EXPECT_EQ(LocalFile::FlushFolder(folder.path), "");
  EXPECT_NE(LocalFile::FlushBytes(folder / "gone").find(folder / "gone"), std::string::npos);
  EXPECT_NE(LocalFile::FlushFolder(folder / "gone").find(folder / "gone"), std::string::npos);
  // FlushBytes asks the hook about the same step as the flush inside Write.
  LocalFile::SetFaultHook([](LocalFile::Step step, const std::string&) { return step == LocalFile::Step::Flush; });
  EXPECT_NE(LocalFile::FlushBytes(folder / "download"), "") << "a failed flush is reported";
  LocalFile::SetFaultHook([](LocalFile::Step step, const std::string&) { return step == LocalFile::Step::FlushFolder; });
  EXPECT_NE(LocalFile::FlushFolder(folder.path), "") << "a failed folder flush is reported";
}

TEST(LocalFile, AReadTakesOnlyAPlainFileOfTheExpectedSize) {
  Folder folder;
  std::ofstream(folder / "plain") << "abc";
  fs::create_directories(folder.path / "dir");
  // Nobody opens the pipe for writing, so a blocking open would hang the test here.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  {  // 4 GB that take no room: refused by its size, not read
    const int fd = ::open((folder / "huge").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::ftruncate(fd, int64_t{4} << 30), 0);
    ::close(fd);
  }
  fs::create_symlink(folder / "plain", folder.path / "link");
  // The first two rows mark the limit: 3 bytes pass with a limit of 3 and are refused with 2.
  // "plain/below" looks beneath a file, which counts as missing, and the last two rows read one
  // link with and without following it.
  const struct {
    const char* name;
    size_t max;
    bool followLink;
    const char* bytes;
    const char* fault;  // a part of the fault; empty: none
    bool missing;
  } cases[] = {
      {"plain", 3, true, "abc", "", false},
      {"plain", 2, true, "", "3 bytes, more than the 2", false},
      {"none", 9, true, "", "no such file", true},
      {"plain/below", 9, true, "", "no such file", true},
      {"dir", 9, true, "", "a folder, not a file", false},
      {"pipe", 9, true, "", "not a plain file", false},
      {"huge", 1 << 20, true, "", "4294967296 bytes", false},
      {"link", 9, true, "abc", "", false},
      {"link", 9, false, "", "a symbolic link", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.followLink ? "" : " (no link)"));
    // `bytes` is compared in the refused cases too, so a refusal must hand back no partial
    // content.
    const LocalFile::ReadResult read = LocalFile::Read(folder / c.name, c.max, c.followLink);
    EXPECT_EQ(read.bytes, c.bytes);
    EXPECT_EQ(read.missing, c.missing);
    if (*c.fault) {
      EXPECT_NE(read.fault.find(c.fault), std::string::npos) << read.fault;
      // The fault must carry the path as the caller gave it, which for a link is the link's own.
      EXPECT_NE(read.fault.find(folder / c.name), std::string::npos) << "names the file: " << read.fault;
    } else {
      EXPECT_EQ(read.fault, "");
    }
  }
  if (::geteuid() != 0) {
    fs::permissions(folder / "plain", fs::perms::none);
    EXPECT_NE(LocalFile::Read(folder / "plain", 9).fault.find("Permission denied"), std::string::npos);
  }
}

}  // namespace
