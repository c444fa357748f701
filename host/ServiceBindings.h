// The port through which the game layer reaches the log and video services (see
// engine/script/ServiceHost.h): the host controller's log collector, its warm-up video
// display (scene reference 1) and the video registry's players by index.
// Thread rules: main thread only.
#pragma once

namespace Tavrel {

// Installs the port; the host controller does so when it starts.
void InstallServicePort();

}  // namespace Tavrel
