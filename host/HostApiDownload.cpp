#include "host/HostApi.h"

namespace Tavrel {

std::vector<engine::NativeMember> HostApiDownloadMembers() {
  return {};
}

}  // namespace Tavrel
