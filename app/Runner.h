// The host's main job: set up the engine from the flags, load the deployment settings,
// boot the app and drive frames until the run ends.
// Thread rules: main thread only.
#pragma once

#include <string>

#include "RunnerFlags.h"

namespace engine {
class Engine;
}

namespace Tavrel {

// Returns the process exit code: 0 after a clean run, 2 when start-up cannot proceed.
int RunHost(const RunnerFlags& flags, const std::string& programDir);

// Steps `frames` frames of 1/fps seconds, reproducibly: before each frame it waits for the work
// started earlier (Common::WaitForPendingWork, at most flags.waitLimit, 30 s unless given);
// a wait that passes the limit is reported once and later frames do not wait. Sends the
// flags' pause, resume and command events, counted from the frame the game layer started in.
// Ends early when the app quits or the process is told to stop.
void RunSteppedFrames(engine::Engine& e, const RunnerFlags& flags, long frames, int fps);

}  // namespace Tavrel
