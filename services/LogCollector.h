// The log collector: copies every message of the engine's log (from any thread) into the text
// file "/MK_log.txt" under the persistent data root, one entry at a time, so that a problem in
// the field can be read back later. The file holds the current run only: it is deleted when
// the collector starts and then only appended to, opened and closed once per entry.
//
//   auto collector = std::make_shared<Tavrel::LogCollector>(/*isPlaying=*/true);
//   engine::Debug::LogWarning("低电量");   // the file gains "Warning: 低电量\n" + "\n"
//
// An entry that cannot be written (no folder, full disk) is dropped; the first failure of a
// run of failures prints one warning on the console, and the app goes on.
// Thread rules: any thread may log; the exception de-duplication and the
// append happen under one lock, so entries never interleave. UserName belongs to the main
// thread (the game layer reads and sets it).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Log.h"

namespace Tavrel {

class LogCollector {
 public:
  static constexpr const char* kFileName = "/MK_log.txt";
  static constexpr const char* kGameEndMessage = "系统报错";

  // With isPlaying false the collector stays passive: no file, no capture.
  explicit LogCollector(bool isPlaying);
  ~LogCollector();
  LogCollector(const LogCollector&) = delete;
  LogCollector& operator=(const LogCollector&) = delete;

  // The name of the user; not written into the entries.
  std::string UserName = "UserName";
  // For whoever wants to send entries on (a reporter, an upload): run with every entry marked
  // worth uploading (the first of each error, assertion or exception), on the logging thread,
  // after the entry is written. Set it before other threads log.
  std::function<void(const std::string& entry)> ReportAC;
  // The log file (empty for a passive collector).
  const std::string& filePath() const { return filePath_; }

  // The entry text of one message (every kind's text ends in "\n").
  static std::string EntryText(const std::string& logString, const std::string& stackTrace, engine::LogType type);

  // The message-event subscriber: writes the message's entry unless it is empty.
  void HandleMessage(const std::string& logString, const std::string& stackTrace, engine::LogType type);
  // Appends `logString` and a line break to the file. `upload` marks an entry worth sending
  // (the first of an error, assertion or exception); it does not change the writing.
  void SaveLog2File(const std::string& logString, bool upload);
  // Writes the information message "系统报错" to the log, which the collector captures.
  void GameEnd();

  // Every distinct exception entry written so far in this run, in order.
  std::vector<std::string> ExceptionInfo() const;

 private:
  void _Append(const std::string& logString);

  std::string filePath_;
  int listenerId_ = 0;
  mutable std::mutex lock_;
  std::vector<std::string> exceptionInfo_;
  std::unordered_set<std::string> exceptionSeen_;
  bool writeFailing_ = false;  // a warning was printed for the current run of failures
};

}  // namespace Tavrel
