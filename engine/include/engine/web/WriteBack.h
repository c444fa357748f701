// Asks the disk to start writing out a download's bytes as they arrive, every kBytes, without
// waiting for it: the disk works while the rest of the file comes in, and the flush before the
// file is listed waits only for the tail.
//
//   WriteBack writeBack(fd, where the writes begin);
//   ... ::write(fd, data, n) ...; writeBack.Wrote(n);
//   writeBack.Start();  // at the end: the tail too
//
// Thread rules: one per open file, used by the thread that writes it.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>

namespace engine::web {

class WriteBack {
 public:
  static constexpr int64_t kBytes = 1 << 20;

  WriteBack(int fd, int64_t from) : fd_(fd), start_(from < 0 ? 0 : from), end_(start_) {}

  void Wrote(size_t bytes) {
    end_ += static_cast<int64_t>(bytes);
    if (end_ - start_ >= kBytes) Start();
  }
  // Hands what was written and not yet handed to the disk; it does not wait.
  void Start() {
#ifdef __linux__
    if (end_ > start_) ::sync_file_range(fd_, start_, end_ - start_, SYNC_FILE_RANGE_WRITE);
#endif
    start_ = end_;
  }

 private:
  int fd_;
  int64_t start_;  // the first byte not yet handed to the disk
  int64_t end_;    // the end of what was written
};

}  // namespace engine::web
