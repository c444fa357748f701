// What a stepped run waits for before each frame, so that the same flags and content give the
// same frames: work started in earlier frames whose result a coming frame may pick up.
//
//   const Common::PendingWork left = Common::WaitForPendingWork(std::chrono::seconds(30));
//   if (!left.None()) Warn("still pending: " + left.Describe());
//
// Counted: the worker pool's one-shot tasks not yet reported (a task waiting the retry pause
// after a failed call does not count), web requests to this machine (file URLs and loopback
// hosts) whose transfer has not finished, asset packs being read and pictures being decoded. Requests to other hosts
// are not waited for: their timing belongs to the network, not to the run.
//
// Thread rules: main thread only (the web requests are main-thread state).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Common {

struct PendingWork {
  int32_t workerTasks = 0;
  size_t localRequests = 0;
  int32_t assetPackLoads = 0;
  int32_t pictureDecodes = 0;

  bool None() const { return workerTasks == 0 && localRequests == 0 && assetPackLoads == 0 && pictureDecodes == 0; }
  // "1 worker task, 2 web requests to this machine"; "nothing" when none is pending.
  std::string Describe() const;
};

PendingWork CurrentPendingWork();

// Waits until nothing is pending or `limit` has passed on the wall clock; returns what was
// still pending then (None() when the wait ended because everything was done).
PendingWork WaitForPendingWork(std::chrono::nanoseconds limit);

}  // namespace Common
