// Keeps a failure that repeats (a read retried every few milliseconds) from flooding the log:
// the first report goes out, then at most one per interval, each telling how many were held
// back since the one before.
// Thread rules: one thread at a time per throttle.
#pragma once

#include <chrono>
#include <cstdint>

namespace Common {

class LogThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  explicit LogThrottle(Clock::duration interval) : interval_(interval) {}

  // True when a report may go out at `now`; `heldBack` then holds how many were refused since
  // the last one that went out.
  bool Allow(Clock::time_point now, int64_t& heldBack) {
    if (reported_ && now - last_ < interval_) {
      ++refused_;
      return false;
    }
    heldBack = refused_;
    refused_ = 0;
    reported_ = true;
    last_ = now;
    return true;
  }

 private:
  Clock::duration interval_;
  bool reported_ = false;
  Clock::time_point last_{};
  int64_t refused_ = 0;
};

}  // namespace Common
