// The newest game layer version this device has loaded, kept under the persistent data root
// in "/LoadedLayerVersion.txt" (the version's text and a line end), so that a signed layer
// older than one the device has run already is refused: no rollback to a layer with faults
// that a newer one mended. The host writes it only after a layer has loaded, through a
// temporary file and a rename, so a failed write leaves the earlier record whole.
// Thread rules: main thread (the host controller's load path).
#pragma once

#include <optional>
#include <string>

#include "content/LayerManifest.h"

namespace Tavrel {

inline constexpr char kLoadedLayerVersionFile[] = "/LoadedLayerVersion.txt";

struct LoadedLayerRecord {
  // The recorded version at `path`: none when there is no record yet, or when the record
  // cannot be read (then with the problem, one line, in `problem`).
  static std::optional<LayerVersion> Read(const std::string& path, std::string* problem);
  // Records `version` at `path`. Throws std::runtime_error naming the file when it cannot.
  static void Write(const std::string& path, const LayerVersion& version);
};

}  // namespace Tavrel
