// SIGINT and SIGTERM stop the host within a bounded time, whatever the game layer does:
//
//   StopSignals::Install(2.0);
//   while (!StopSignals::Requested()) engine.Step(dt);   // the main loop ends itself...
//
// A first signal asks the main loop to end (Requested turns true). If the process has not ended 2 s after the
// signal, because a call into the game layer never returns or the teardown hangs, a thread of
// its own writes one error line naming the call still running and ends the process with exit
// code 128 + the signal's number, after flushing the log's streams. A second signal ends it at
// once the same way.
// Thread rules: Install once, from the main thread, before the loop; Requested from any thread.
#pragma once

namespace Tavrel {

class StopSignals {
 public:
  static constexpr double kDefaultGraceSeconds = 2.0;
  static void Install(double graceSeconds = kDefaultGraceSeconds);
  static bool Requested();
};

}  // namespace Tavrel
