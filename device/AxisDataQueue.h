// The pending lines of the axis-data recording: the game layer adds texts on the main thread,
// the writer worker takes them. Every access holds one lock.
// Thread rules: any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace Common {

class AxisDataQueue {
 public:
  void Enqueue(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.push_back(std::move(text));
  }
  // Up to `max` texts from the front, joined without separators.
  std::string TakeJoined(size_t max) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string joined;
    for (size_t i = 0; i < max && !texts_.empty(); ++i) {
      joined += texts_.front();
      texts_.pop_front();
    }
    return joined;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.clear();
  }
  size_t Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> texts_;
};

}  // namespace Common
