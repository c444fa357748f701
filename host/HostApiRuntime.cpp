#include "host/HostApi.h"

namespace Tavrel {

std::vector<engine::NativeMember> HostApiRuntimeMembers() {
  return {};
}

}  // namespace Tavrel
