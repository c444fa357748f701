/*
 * Stores a layer version as one line of text and turns it back, leaving the file handling to
 * LocalFile and the syntax to LayerVersion.
 */
#include "content/LoadedLayerRecord.h"

#include <stdexcept>

#include "content/LocalFile.h"

namespace Tavrel {

namespace {

// A record is one short line; anything longer is not one.
constexpr size_t kMaxRecordBytes = 64;

}  // namespace

std::optional<LayerVersion> LoadedLayerRecord::Read(const std::string& path, std::string* problem) {
  const Common::LocalFile::ReadResult read = Common::LocalFile::Read(path, kMaxRecordBytes, false);
  // LocalFile sets a fault for a missing file too, so this test comes first; otherwise a device
  // with no record yet would report a problem.
  if (read.missing) return std::nullopt;
  if (!read.fault.empty()) {
    if (problem) *problem = read.fault;
    return std::nullopt;
  }
  std::string_view text(read.bytes);
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const auto version = LayerVersion::Parse(text);
  if (!version && problem) *problem = path + " does not hold a layer version";
  return version;
}

void LoadedLayerRecord::Write(const std::string& path, const LayerVersion& version) {
  if (const std::string fault = Common::LocalFile::Write(path, version.Text() + "\n", 0600); !fault.empty()) throw std::runtime_error(fault);
}

}  // namespace Tavrel
