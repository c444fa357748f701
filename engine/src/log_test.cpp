// The log: message kinds, stack traces, and the event raised from many threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "engine/Log.h"

using namespace engine;
using tavrel::test::LogRecorder;

TEST(Log, KindsAndStackTraces) {
  LogRecorder log;
  Debug::Log("info");
  Debug::LogWarning("warn");
  Debug::LogError("err");
  Debug::LogAssertion("assert");
  Debug::LogException(TracedError("thrown"));
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 5u);
  const LogType kinds[] = {LogType::Log, LogType::Warning, LogType::Error, LogType::Assert, LogType::Exception};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(entries[i].type, kinds[i]);
  EXPECT_TRUE(entries[0].stackTrace.empty());
  // Each trace starts at the frame that logged: the log's own frames are left out.
  for (const size_t traced : {2, 3}) {
    const std::string& trace = entries[traced].stackTrace;
    EXPECT_NE(trace.substr(0, trace.find('\n')).find("KindsAndStackTraces"), std::string::npos) << trace;
  }
  EXPECT_NE(entries[4].stackTrace.find("KindsAndStackTraces"), std::string::npos) << "an exception carries the thrower's stack";
}

// Two places that take a trace; exported (and not tail calls) so that each is a named frame.
static volatile int g_traceSink = 0;
[[gnu::noinline]] std::string LogTestTraceFromFirstPlace() {
  std::string trace = Debug::CaptureStackTrace(1);
  g_traceSink = g_traceSink + 1;
  return trace;
}
[[gnu::noinline]] std::string LogTestTraceFromSecondPlace() {
  std::string trace = Debug::CaptureStackTrace(1);
  g_traceSink = g_traceSink + 1;
  return trace;
}

// The line of a trace that names `place` (empty when none does).
std::string LineNaming(const std::string& trace, const std::string& place) {
  for (size_t at = 0; at < trace.size();) {
    const size_t end = std::min(trace.find('\n', at), trace.size());
    const std::string line = trace.substr(at, end - at);
    if (line.find(place) != std::string::npos) return line;
    at = end + 1;
  }
  return {};
}

// Frame names are kept from one trace to the next: a repeated trace, one from another place
// and one from another thread each name their own frames, the caller before its caller.
TEST(Log, RepeatedStackTracesNameTheirOwnFrames) {
  const std::string first = LogTestTraceFromFirstPlace();
  ASSERT_FALSE(LineNaming(first, "LogTestTraceFromFirstPlace").empty()) << first;
  EXPECT_LT(first.find("LogTestTraceFromFirstPlace"), first.find("RepeatedStackTracesNameTheirOwnFrames")) << first;
  const std::string again = LogTestTraceFromFirstPlace();
  EXPECT_EQ(LineNaming(again, "LogTestTraceFromFirstPlace"), LineNaming(first, "LogTestTraceFromFirstPlace"));
  const std::string second = LogTestTraceFromSecondPlace();
  EXPECT_FALSE(LineNaming(second, "LogTestTraceFromSecondPlace").empty()) << second;
  EXPECT_TRUE(LineNaming(second, "LogTestTraceFromFirstPlace").empty()) << second;
  std::string onThread;
  std::thread([&] { onThread = LogTestTraceFromSecondPlace(); }).join();
  EXPECT_EQ(LineNaming(onThread, "LogTestTraceFromSecondPlace"), LineNaming(second, "LogTestTraceFromSecondPlace"));
  EXPECT_TRUE(Debug::CaptureStackTrace(1000).empty());
}

TEST(Log, ListenerRemovedHearsNothingMore) {
  int heard = 0;
  const int id = Debug::AddListener([&](const std::string&, const std::string&, LogType) { ++heard; });
  Debug::Log("one");
  Debug::RemoveListener(id);
  Debug::Log("two");
  EXPECT_EQ(heard, 1);
}

TEST(Log, EventFromManyThreadsLosesAndTearsNothing) {
  const bool console = Debug::ConsoleOutput();
  Debug::SetConsoleOutput(false);
  LogRecorder log;
  constexpr int kThreads = 8, kEach = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) Debug::LogWarning("thread " + std::to_string(t) + " message " + std::to_string(i) + " end");
    });
  }
  for (auto& th : threads) th.join();
  Debug::SetConsoleOutput(console);
  std::set<std::string> seen;
  for (const auto& e : log.Entries()) seen.insert(e.message);
  ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads * kEach));
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEach; i += 499)
      EXPECT_TRUE(seen.count("thread " + std::to_string(t) + " message " + std::to_string(i) + " end"));
}

TEST(Log, AListenerThatLogsDoesNotDeadlockOrLoop) {
  LogRecorder log;
  const int id = Debug::AddListener([](const std::string& m, const std::string&, LogType) {
    if (m.rfind("echo", 0) != 0) Debug::Log("echo " + m);
  });
  Debug::Log("hello");
  Debug::RemoveListener(id);
  EXPECT_TRUE(log.Contains("echo hello"));
}
