// Puts the deployment settings in force for the whole process: the settings themselves, the
// picture limits, the web body limit, the content readers' substitution tables, and the streaming reader's
// progress reports, which go to the main-thread helper's preload-file hook.
// Thread rules: main thread, at start-up, before any content is read.
#pragma once

#include "settings/DeploymentSettings.h"

namespace Tavrel {

void ApplyDeploymentSettings(Common::DeploymentSettings settings);

}  // namespace Tavrel
