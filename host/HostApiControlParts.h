// The parts of the host controller's section of the host interface, each in a file of its own;
// HostApiControlMembers joins them.
// Thread rules: main thread only.
#pragma once

#include <vector>

#include "engine/script/NativeMembers.h"

namespace Tavrel {

// Time, screen, random numbers, the application and the stored settings (HostApiControlPlatform.cpp).
std::vector<engine::NativeMember> HostApiPlatformMembers();
// The main-thread helper's operations (HostApiControlCoroutines.cpp).
std::vector<engine::NativeMember> HostApiCoroutineMembers();

}  // namespace Tavrel
