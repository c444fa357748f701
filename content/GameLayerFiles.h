// Where the scripted game layer's files lie below a content folder, and the substitution
// windows they are stored with: the publisher writes them so, and the host controller reads
// them so, from this one place.
// Thread rules: constants only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tavrel::GameLayerFiles {

// The assembly and its debug symbols, and beside them the signed manifest that names both
// (content/LayerManifest.h); below a content folder, so a file map names them without "Data/".
inline constexpr char kAssemblyFile[] = "Data/1003/10031";
inline constexpr char kSymbolsFile[] = "Data/1003/10032";
inline constexpr char kManifestFile[] = "Data/1003/layer.manifest";
// The two files' names in the manifest (their names in their folder).
inline constexpr char kAssemblyName[] = "10031";
inline constexpr char kSymbolsName[] = "10032";
// Both files are stored with table A's head window of this many bytes and tail window of this many.
inline constexpr int32_t kUpCount = 400;
inline constexpr int32_t kDownCount = 200;
// A layer's assembly or symbols file is a few MB; one past this is refused unread, so a huge
// file in its place costs no memory and no time.
inline constexpr size_t kMaxFileBytes = size_t{256} << 20;

}  // namespace Tavrel::GameLayerFiles
