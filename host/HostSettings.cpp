/*
 * Hands the limits and tables of one settings object to the components that use them, then makes
 * the whole object current.
 */
#include "host/HostSettings.h"

#include "content/DataHelperGet.h"
#include "content/FileStreamEx.h"
#include "engine/WebRequest.h"
#include "engine/assets/ImageDecode.h"
#include "host/HostApiDropdown.h"
#include "scheduling/CoroutineHelper.h"

namespace Tavrel {

void ApplyDeploymentSettings(Common::DeploymentSettings settings) {
  // The pack limit is in MiB: the shift by 20 turns 3 into 3145728 bytes, and the cast comes first
  // so that the shift runs in 64 bits.
  engine::PictureLimits::SetCurrent({.maxWidth = settings.pictureMaxWidth,
                                     .maxHeight = settings.pictureMaxHeight,
                                     .maxPackBytes = static_cast<uint64_t>(settings.packLimitMib) << 20});
  engine::WebRequest::SetDefaultBodyLimit(int64_t{settings.webBodyLimitMib} << 20);
  engine::WebRequest::SetDefaultLoadTimeout(settings.webLoadTimeoutSeconds);
  SetDropdownOptionLimit(settings.dropdownMaxOptions);
  DataHelperGet::SetTable(settings.tableA);
  FileStreamEx::SetTable(settings.tableB);
  // Forward rather than copy: the loader points PreLoadFile at the update screen later.
  FileStreamEx::ProgressHook = [](const std::string& path, float fraction) { Common::CoroutineHelper::PreLoadFile(path, fraction); };
  // The move comes last because the statements above still read settings.
  Common::DeploymentSettings::SetCurrent(std::move(settings));
}

}  // namespace Tavrel
