#include "host/HostSettings.h"

#include "content/DataHelperGet.h"
#include "content/FileStreamEx.h"
#include "scheduling/CoroutineHelper.h"

namespace Tavrel {

void ApplyDeploymentSettings(Common::DeploymentSettings settings) {
  DataHelperGet::SetTable(settings.tableA);
  FileStreamEx::SetTable(settings.tableB);
  // Forward rather than copy: the loader points PreLoadFile at the update screen later.
  FileStreamEx::ProgressHook = [](const std::string& path, float fraction) { Common::CoroutineHelper::PreLoadFile(path, fraction); };
  Common::DeploymentSettings::SetCurrent(std::move(settings));
}

}  // namespace Tavrel
