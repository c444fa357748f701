// The local version file's writer thread: writes land in order, one still waiting is replaced by
// the newer, Flush returns once everything given has landed, and the destructor finishes the
// last write. Real threads, bounded waits.
#include "update/LocalVersionWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>

#include "TestSupport.h"

namespace {

TEST(LocalVersionWriter, TheLastWriteWinsAndFlushWaitsForIt) {
  tavrel::test::TempDir dir;
  const std::string path = (dir.Path() / "Data" / "version.txt").string();
  {
    Tavrel::LocalVersionWriter writer;
    for (int i = 0; i < 200; ++i) writer.Write(path, "version " + std::to_string(i) + "\n");
    auto flushed = std::async(std::launch::async, [&] { writer.Flush(); });
    ASSERT_EQ(flushed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(tavrel::test::ReadFile(path), "version 199\n");
    EXPECT_LE(writer.Done(), 200u);
    EXPECT_GE(writer.Done(), 1u);
    writer.Write(path, "last\n");
  }
  EXPECT_EQ(tavrel::test::ReadFile(path), "last\n") << "the destructor finishes what it was given";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "Data"), {}), 1) << "no temporary file is left";
}

TEST(LocalVersionWriter, AFailedWriteIsLoggedAndTheNextOneLands) {
  tavrel::test::TempDir dir;
  tavrel::test::LogRecorder log;
  dir.Write("blocked", "a file where a folder should be");
  Tavrel::LocalVersionWriter writer;
  writer.Write((dir.Path() / "blocked" / "version.txt").string(), "x");
  writer.Flush();
  EXPECT_EQ(log.Count(engine::LogType::Error, "the local version file was not written"), 1);
  writer.Write((dir.Path() / "ok.txt").string(), "y");
  writer.Flush();
  EXPECT_EQ(tavrel::test::ReadFile(dir.Path() / "ok.txt"), "y");
}

}  // namespace
