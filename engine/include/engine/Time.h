// Frame time of the running engine. Time is kept in whole nanoseconds inside, so frame
// stepping is exact and reproducible; these accessors give seconds.
// Thread rules: main thread only.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  // Seconds of the current frame, scaled; inside a physics step, the fixed step.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  // Scaled seconds since the engine started, at the start of this frame.
  static double TimeSinceStart();
  // Unscaled seconds since the engine started, at the start of this frame.
  static double UnscaledTime();
  static double FixedTime();
  static float FixedDeltaTime();  // 0.02
  static float TimeScale();
  static void SetTimeScale(float scale);  // negative values are taken as 0
  static int64_t FrameCount();
  static bool InFixedTimeStep();
  // Wall-clock seconds since the engine started (not tied to frames).
  static double RealtimeSinceStartup();
};

}  // namespace engine
