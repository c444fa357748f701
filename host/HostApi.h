// The host interface the game layer reaches: the sections of the native member table that the
// folders above the engine add (host controller and configuration, the band's bridge, web and
// content loading, scene objects and components, UI widgets and tweens, the layer's runtimes).
// Each section lives in a HostApi<Area>.cpp file of its own and is declared here; the C# side
// of each is in script/HostApi/. RegisterHostApi adds every section to the table, once per
// process; the host controller calls it when it initialises the layer's domain, tavrel-host
// ahead of that on its preparing thread, and the build's generator before it prints the
// declarations.
// Thread rules: RegisterHostApi on any thread once the script runtime has started (a call
// while another runs waits for it).
#pragma once

#include <vector>

#include "engine/script/NativeMembers.h"

namespace Tavrel {

void RegisterHostApi();
// Lets go of the layer's objects the sections keep between calls (the runtime section's message
// adaptors), so that none is left when the layer's domain unloads. Main thread only.
void ReleaseHostApiObjects();

// The sections, one per area.
std::vector<engine::NativeMember> HostApiControlMembers();  // HotFixMgr, AppConfig, CoroutineHelper, FileStreamEx, LogCollector, paths, settings store, time, screen
std::vector<engine::NativeMember> HostApiDeviceMembers();   // HandleSDK, device records, PlatformTools, AppQuit
std::vector<engine::NativeMember> HostApiWebMembers();      // web and asset loading, asset packs, web requests
std::vector<engine::NativeMember> HostApiDownloadMembers(); // DownLoadUtil
std::vector<engine::NativeMember> HostApiSceneMembers();    // transforms, scene-object operations, GetComponent, cameras, canvases, animators
std::vector<engine::NativeMember> HostApiWidgetMembers();   // UI controls and events, images and textures, UI components, tweens, video player
std::vector<engine::NativeMember> HostApiDropdownMembers(); // the dropdown: value, options, caption, template, its list
std::vector<engine::NativeMember> HostApiRuntimeMembers();  // what the layer's runtimes need of the host (messages, tokens, JSON)
void ReleaseHostApiRuntimeObjects();
std::vector<engine::NativeMember> HostApiInputMembers();    // the keys of this frame
std::vector<engine::NativeMember> HostApiLogUploadMembers(); // the log file's upload

}  // namespace Tavrel
