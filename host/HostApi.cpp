#include "host/HostApi.h"

#include <mutex>

namespace Tavrel {

void RegisterHostApi() {
  // Built and added once: each section makes its whole table when called, and a second layer's
  // domain finds every member in the runtime's table already.
  static std::once_flag added;
  std::call_once(added, [] {
    for (auto section : {&HostApiControlMembers, &HostApiDeviceMembers, &HostApiWebMembers, &HostApiDownloadMembers, &HostApiSceneMembers,
                         &HostApiWidgetMembers, &HostApiDropdownMembers, &HostApiRuntimeMembers, &HostApiInputMembers, &HostApiLogUploadMembers})
      engine::NativeMembers::AddSection(section());
  });
}

void ReleaseHostApiObjects() { ReleaseHostApiRuntimeObjects(); }

}  // namespace Tavrel
