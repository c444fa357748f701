#include "host/HostApi.h"

namespace Tavrel {

std::vector<engine::NativeMember> HostApiSceneMembers() {
  return {};
}

}  // namespace Tavrel
