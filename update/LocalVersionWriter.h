// Writes the local version file off the main thread, so that its flush to the disk (which on a
// busy disk can wait for much other data) never holds up a frame. Writes land in the order they
// were given; one still waiting is replaced by a newer one. Each write is durable on its own
// (LocalFile::Write); the update check flushes each content file before it lists it.
//
//   LocalVersionWriter writer;
//   writer.Write(path, VersionFile::Compose(lines));  // returns at once
//   writer.Flush();  // waits until everything given so far has landed
//
// A failure is logged as an error naming the file (the next write tries again).
// Thread rules: Write and Flush from one thread (the main thread); the writing happens on the
// writer's own thread, which the destructor finishes and joins.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Tavrel {

class LocalVersionWriter {
 public:
  LocalVersionWriter() = default;
  ~LocalVersionWriter();
  LocalVersionWriter(const LocalVersionWriter&) = delete;
  LocalVersionWriter& operator=(const LocalVersionWriter&) = delete;

  void Write(std::string path, std::string bytes);
  void Flush();
  // Writes that have landed (or failed) so far.
  uint64_t Done() const;

 private:
  struct Job {
    std::string path;
    std::string bytes;
  };
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::optional<Job> pending_;
  uint64_t given_ = 0;
  uint64_t landed_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace Tavrel
