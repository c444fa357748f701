#include "host/HostApi.h"

namespace Tavrel {

void RegisterHostApi() {
  for (auto section : {&HostApiControlMembers, &HostApiDeviceMembers, &HostApiWebMembers, &HostApiDownloadMembers, &HostApiSceneMembers,
                       &HostApiWidgetMembers, &HostApiRuntimeMembers, &HostApiInputMembers, &HostApiLogUploadMembers})
    engine::NativeMembers::AddSection(section());
}

}  // namespace Tavrel
