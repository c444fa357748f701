// The app's two scenes: the boot scene "Start" and the main scene "QuendaWearTV", built by
// registered builders. The host controller's scene settings (build flavour, edition, log
// switch, preload count) are the build's; the runner passes them in.
// Thread rules: main thread only.
#pragma once

#include <cstdint>

#include "settings/AppConfig.h"

namespace Tavrel {

struct HostSceneSettings {
  bool mIsLog = false;
  bool mIsOutTestBuild = false;
  bool mIsStableServerBuild = false;
  bool mIsOutReleaseBuild = false;
  Common::BuildChannel mBuildChannel = Common::BuildChannel::QuendaAndroid;
  int32_t PreloadCount = 6;
  bool mAllowOlderLayer = false;  // development only; see HotFixMgr

  // The stable and release flavours ship to users (AppConfig::IsRelease is true in them).
  bool IsShippingFlavour() const { return mIsStableServerBuild || mIsOutReleaseBuild; }
  // The flavour's name as the runner's --flavour takes it; a later flavour overrides an earlier one.
  const char* FlavourName() const {
    return mIsOutReleaseBuild ? "release" : mIsStableServerBuild ? "stable" : mIsOutTestBuild ? "test" : "none";
  }
};

// Registers both scenes with the running engine's scene manager.
void RegisterHostScenes(const HostSceneSettings& settings);

// Loads the boot scene; the rest follows from its components.
void BootHost();

}  // namespace Tavrel
