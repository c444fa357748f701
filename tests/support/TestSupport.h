// Fixtures shared by the test suites: a temporary folder, an engine with its own data roots,
// and a recorder of log messages.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace tavrel::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }
  // Writes a file below the folder (parents created) and returns its path.
  std::filesystem::path Write(const std::string& relative, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);

// Records every log message while it lives; safe to read while other threads log.
class LogRecorder {
 public:
  struct Entry {
    std::string message;
    std::string stackTrace;
    engine::LogType type;
  };
  LogRecorder();
  ~LogRecorder();
  std::vector<Entry> Entries() const;
  // Messages of this kind whose text contains `part`.
  int Count(engine::LogType type, const std::string& part = {}) const;
  bool Contains(const std::string& part) const;

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  int id_ = 0;
};

// An engine whose persistent and streaming roots are temporary folders.
class EngineHarness {
 public:
  explicit EngineHarness(engine::EngineOptions options = {});
  engine::Engine& Engine() { return *engine_; }
  const TempDir& Persistent() const { return persistent_; }
  const TempDir& Streaming() const { return streaming_; }
  // Steps `count` frames of `seconds` each.
  void StepFrames(int count, double seconds);

 private:
  TempDir persistent_;
  TempDir streaming_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace tavrel::test
