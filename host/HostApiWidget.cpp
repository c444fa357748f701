#include "host/HostApi.h"

namespace Tavrel {

std::vector<engine::NativeMember> HostApiWidgetMembers() {
  return {};
}

}  // namespace Tavrel
