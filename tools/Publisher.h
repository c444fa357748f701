// The publisher's content steps: read the substitution tables from the settings file, store
// files with the head and tail substitution (through the inverse tables, so the host's readers
// restore them), and prepare the scripted layer's files with their signed manifest.
// Every step throws PublishError with one line naming the file and the problem; a step that
// fails leaves the files it would have replaced as they were.
// Thread rules: none shared; one step at a time per output folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "content/GameLayerFiles.h"
#include "content/ContentSubstitution.h"
#include "content/LayerManifest.h"
#include "tools/PublishError.h"
#include "tools/SigningKey.h"

namespace Tavrel::Publish {

// The scripted layer's files below a content folder, and their substitution windows.
using GameLayerFiles::kAssemblyFile;
using GameLayerFiles::kSymbolsFile;
using GameLayerFiles::kManifestFile;
inline constexpr int32_t kGameLayerUp = GameLayerFiles::kUpCount;
inline constexpr int32_t kGameLayerDown = GameLayerFiles::kDownCount;

// The keys of the settings file that hold tables A and B (512 hex digits each).
inline constexpr char kTableAKey[] = "substitution.table_a";
inline constexpr char kTableBKey[] = "substitution.table_b";

struct ContentTables {
  SubstitutionTable a{};
  SubstitutionTable b{};
};

// Reads only the two table keys of the settings file.
ContentTables ReadContentTables(const std::filesystem::path& settingsFile);

// `plain` as stored: its windows through the inverse of `table` (the stored-to-plain table
// the reader will use).
std::vector<uint8_t> StoreBytes(std::span<const uint8_t> plain, const SubstitutionTable& table, int32_t up, int32_t down);

// Stores the file `in` as `out` with the given windows.
void StoreFile(const std::filesystem::path& in, const std::filesystem::path& out, const SubstitutionTable& table, int32_t up, int32_t down);

// The build flavours content is published for, as the host's --flavour names them; stable
// and release ship to users.
bool IsShippingFlavour(const std::string& flavour);
// Throws PublishError for a flavour that is none of none, test, stable and release, and for
// the development key with a shipping flavour: its private half is in the source repository.
void CheckKeyForFlavour(const SigningKey& key, const std::string& flavour);

// Writes the scripted layer's assembly and symbols into `contentFolder` (kAssemblyFile,
// kSymbolsFile), stored with table A's windows, and beside them the manifest
// (kManifestFile) that names `version` and both plain files' sizes and SHA-256, signed
// with `key`. The assembly must be one (it starts with "MZ"): a file that was already
// published is refused.
void PublishGameLayer(const std::filesystem::path& assembly, const std::filesystem::path& symbols, const std::filesystem::path& contentFolder,
                      const SubstitutionTable& tableA, const SigningKey& key, const LayerVersion& version);

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
// Writes through a temporary file beside `path` and a rename, so a failure never leaves half a file.
void WriteBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace Tavrel::Publish
