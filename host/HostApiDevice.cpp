#include "host/HostApi.h"

namespace Tavrel {

std::vector<engine::NativeMember> HostApiDeviceMembers() {
  return {};
}

}  // namespace Tavrel
