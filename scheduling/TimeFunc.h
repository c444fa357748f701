// One named delay function of the main-thread helper: counted down frame by frame and run
// once, or again and again, when its time is up. Records are never removed; a stopped one
// keeps its name and its place.
// Thread rules: main thread only.
#pragma once

#include <functional>
#include <string>

namespace Common {

struct TimeFunc {
  std::string name;            // its key
  bool isLoop = false;         // fire again and again
  bool isRunning = false;      // counting down
  float times = 0.0f;          // delay in seconds
  float curTimes = 0.0f;       // seconds counted so far
  std::function<void()> ac;    // what to run; may be none
};

}  // namespace Common
