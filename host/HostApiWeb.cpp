#include "host/HostApi.h"

namespace Tavrel {

std::vector<engine::NativeMember> HostApiWebMembers() {
  return {};
}

}  // namespace Tavrel
