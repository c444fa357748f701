/*
 * Drives the log collector through the engine's real log and compares the resulting file byte for
 * byte. The fixture supplies a temporary data folder and silences the engine's console output,
 * then each test builds a collector, logs, and reads the file back. Covered are the entry texts,
 * the de-duplication of exceptions, the reporter callback, the reset at start, writing from eight
 * threads, and a folder that disappears and returns. A collector captures only between its
 * construction and destruction, so scopes decide which messages reach the file.
 */
#include "services/LogCollector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "TestSupport.h"
#include "engine/Log.h"

namespace Tavrel {
namespace {

namespace fs = std::filesystem;
using engine::Debug;
using engine::LogType;
using tavrel::test::EngineHarness;
using tavrel::test::ReadFile;

// Quiet console, so the tests' own stderr holds only what the collector prints there.
class LogCollectorTest : public ::testing::Test {
 protected:
  void SetUp() override { Debug::SetConsoleOutput(false); }
  void TearDown() override { Debug::SetConsoleOutput(console_); }
  std::string LogFile() const { return (harness_.Persistent().Path() / "MK_log.txt").string(); }

  // Read when the fixture is constructed, before SetUp turns the output off, so TearDown can
  // restore the earlier setting.
  bool console_ = Debug::ConsoleOutput();
  EngineHarness harness_;
};

TEST(LogCollectorEntryText, EachKindHasItsText) {
  struct Row {
    LogType type;
    const char* expected;
  };
  // The last row casts a value outside the enumerators, which falls through the switch to the
  // "Default: " text.
  const Row rows[] = {
      {LogType::Error, "Error: boom\n stack trace: at A\n"},
      {LogType::Assert, "Assert: boom\n stack trace: at A\n"},
      {LogType::Warning, "Warning: boom\n"},
      {LogType::Log, "Log: boom\n"},
      {LogType::Exception, "Exception: boom\n stack trace: at A\n"},
      {static_cast<LogType>(17), "Default: boom\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(LogCollector::EntryText("boom", "at A", row.type), row.expected) << static_cast<int>(row.type);
  }
}

TEST_F(LogCollectorTest, MessagesOfTheLogBecomeEntriesSeparatedByAnEmptyLine) {
  LogCollector collector(true);
  EXPECT_EQ(collector.filePath(), LogFile());
  EXPECT_EQ(collector.UserName, "UserName");
  Debug::LogWarning("低电量");
  Debug::Log("");  // an empty message is not written at all
  // The trace ends in a line break, EntryText adds one and the append another, hence three in the
  // expected file.
  Debug::Write(LogType::Error, "no band", "at Pair()\n");
  // The explicit length of 10 keeps the embedded nul and what follows it; a plain literal would
  // stop after "nul".
  Debug::Log(std::string("nul\0inside", 10));
  collector.GameEnd();
  using namespace std::string_literals;
  // The expected text needs the s suffix, since without it the comparison would end at the nul.
  EXPECT_EQ(ReadFile(LogFile()),
            "Warning: 低电量\n\n"
            "Error: no band\n stack trace: at Pair()\n\n\n"
            "Log: nul\0inside\n\n"
            "Log: 系统报错\n\n"s);
}

TEST_F(LogCollectorTest, RepeatedExceptionIsWrittenEachTimeAndKeptOnce) {
  LogCollector collector(true);
  Debug::Write(LogType::Exception, "null ref", "at B");
  Debug::Write(LogType::Exception, "other", "at C");
  // Same message and same trace give the same entry text, which is the key for de-duplication. The
  // file still gains the entry a second time; only ExceptionInfo leaves it out.
  Debug::Write(LogType::Exception, "null ref", "at B");
  const std::string entry = "Exception: null ref\n stack trace: at B\n";
  EXPECT_EQ(ReadFile(LogFile()), entry + "\n" + "Exception: other\n stack trace: at C\n\n" + entry + "\n");
  EXPECT_EQ(collector.ExceptionInfo(), (std::vector<std::string>{entry, "Exception: other\n stack trace: at C\n"}));
}

TEST_F(LogCollectorTest, EntriesWorthUploadingReachTheReporter) {
  LogCollector collector(true);
  std::vector<std::string> reported;
  collector.ReportAC = [&](const std::string& entry) {
    reported.push_back(entry);
    // This re-enters HandleMessage on the same thread, which works because the reporter is called
    // after the lock is released. A plain Log entry is not reported, so the nesting ends there.
    Debug::Log("reported");  // a reporter that logs does not deadlock the collector
  };
  Debug::Write(LogType::Exception, "null ref", "at B");
  Debug::Write(LogType::Exception, "null ref", "at B");
  Debug::Write(LogType::Error, "no band", "at A");
  Debug::Write(LogType::Error, "no band", "at A");
  Debug::Write(LogType::Assert, "bad state", "at C");
  Debug::LogWarning("low battery");
  Debug::Log("hello");
  // The repeated exception appears once, the repeated error twice: only exceptions are
  // de-duplicated. Warnings and plain messages are not reported.
  EXPECT_EQ(reported, (std::vector<std::string>{"Exception: null ref\n stack trace: at B\n", "Error: no band\n stack trace: at A\n",
                                                "Error: no band\n stack trace: at A\n", "Assert: bad state\n stack trace: at C\n"}));
  EXPECT_NE(ReadFile(LogFile()).find("Log: reported\n"), std::string::npos);
}

TEST_F(LogCollectorTest, StartResetsTheFileAndAPassiveCollectorLeavesItAlone) {
  harness_.Persistent().Write("MK_log.txt", "last run\n");
  {
    // A passive collector returns early from its constructor, so it neither deletes the old file
    // nor listens to the log.
    LogCollector passive(false);
    Debug::Log("not captured");
    EXPECT_TRUE(passive.filePath().empty());
    EXPECT_EQ(ReadFile(LogFile()), "last run\n");
  }
  {
    LogCollector first(true);
    // Construction only deletes the old file; the first entry creates the new one.
    EXPECT_FALSE(fs::exists(LogFile()));
    Debug::Log("run one");
  }
  Debug::Log("between runs");  // no collector listens any more
  // Starting again removes "run one", so the file ends up with the second run alone.
  LogCollector second(true);
  Debug::Log("run two");
  EXPECT_EQ(ReadFile(LogFile()), "Log: run two\n\n");
}

TEST_F(LogCollectorTest, EightThreadsWriteWholeEntriesOnly) {
  LogCollector collector(true);
  constexpr int kThreads = 8;
  constexpr int kEach = 300;
  // Long multi-line messages make a torn or interleaved write visible.
  const std::string body(200, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Thread and index make each message unique, so an entry found twice in the file was
        // written twice.
        const std::string message = "t" + std::to_string(t) + " i" + std::to_string(i) + "\n" + body;
        if (i % 3 == 0) {
          Debug::Write(LogType::Exception, message, "trace " + std::to_string(t));
        } else {
          Debug::Log(message);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();

  const std::string file = ReadFile(LogFile());
  std::set<std::string> expected;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) {
      const std::string message = "t" + std::to_string(t) + " i" + std::to_string(i) + "\n" + body;
      expected.insert(i % 3 == 0 ? LogCollector::EntryText(message, "trace " + std::to_string(t), LogType::Exception)
                                 : LogCollector::EntryText(message, {}, LogType::Log));
    }
  }
  // Entries are "KIND: ...\n" + "\n"; a message's own lines never start with a kind.
  std::set<std::string> seen;
  size_t at = 0;
  while (at < file.size()) {
    // An entry ends in one line break and the append adds another, so an empty line marks its end.
    // For "Log: a\n\n" the search gives 6, the entry is the first 7 characters, and the next one
    // starts at 8.
    size_t next = file.find("\n\n", at);
    ASSERT_NE(next, std::string::npos) << "unterminated tail at " << at;
    const std::string entry = file.substr(at, next + 1 - at);
    ASSERT_TRUE(expected.count(entry)) << "torn entry: " << entry.substr(0, 80);
    ASSERT_TRUE(seen.insert(entry).second) << "entry twice: " << entry.substr(0, 80);
    at = next + 2;
  }
  EXPECT_EQ(seen, expected);
  // Indices 0, 3, ... 297 are exceptions: (300 + 2) / 3 = 100 per thread, 800 in all, each
  // distinct.
  EXPECT_EQ(collector.ExceptionInfo().size(), static_cast<size_t>(kThreads * ((kEach + 2) / 3)));
}

TEST_F(LogCollectorTest, AnUnwritableFileCostsOneConsoleWarningPerRunOfFailures) {
  const fs::path root = harness_.Persistent().Path();
  LogCollector collector(true);
  Debug::Log("before");
  // Opening creates a missing file but not a missing folder, so each write from here on fails.
  fs::remove_all(root);  // the folder goes away under the running app
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 50; ++i) Debug::Log("lost " + std::to_string(i));
  std::string console = ::testing::internal::GetCapturedStderr();
  // The warning is a single line, so one line break for 50 lost entries means that one warning was
  // printed.
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
  EXPECT_NE(console.find(collector.filePath()), std::string::npos) << console;

  fs::create_directories(root);  // writing works again: later entries land, a new failure warns again
  Debug::Log("after");
  // Lost entries are not kept for later, and "before" went with the folder, so only the new entry
  // is there.
  EXPECT_EQ(ReadFile(LogFile()), "Log: after\n\n");
  fs::remove_all(root);
  ::testing::internal::CaptureStderr();
  // The successful write of "after" ended the first run of failures, so this one warns again.
  Debug::Log("lost again");
  console = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
  fs::create_directories(root);  // the harness removes its folder itself
}

}  // namespace
}  // namespace Tavrel
