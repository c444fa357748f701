// The host's main job: set up the engine from the flags, load the deployment settings,
// boot the app and drive frames until the run ends.
// Thread rules: main thread only.
#pragma once

#include <string>

#include "RunnerFlags.h"

namespace Tavrel {

// Returns the process exit code: 0 after a clean run, 2 when start-up cannot proceed.
int RunHost(const RunnerFlags& flags, const std::string& programDir);

}  // namespace Tavrel
