#include "host/HostApi.h"

namespace Tavrel {

std::vector<engine::NativeMember> HostApiControlMembers() {
  return {};
}

}  // namespace Tavrel
