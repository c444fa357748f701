/*
 * Turns a content folder into a published tree and writes the version files that describe it.
 * Publishing first builds the version text, which reads and checks each content file and compares
 * it with the entries already in the tree, then copies the files, and only then writes the version
 * file. Each output goes through WriteFile, so a reader sees the old file or the new one. The
 * state carried from one publish to the next is the version file in the tree itself.
 */
#include "content/ContentTree.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <stdexcept>
#include <vector>

#include "content/ContentSubstitution.h"
#include "content/LayerManifest.h"
#include "content/VersionFile.h"

namespace Tavrel::ContentTree {

namespace fs = std::filesystem;
namespace VF = VersionFile;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error(path.string() + ": cannot be read");
  return bytes;
}

// EncodeHex writes lower case, which is why VersionFileFor lowers the previous entry's hash before
// comparing the two.
std::string HashOf(const std::string& bytes) {
  return EncodeHex(Sha256(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
}

// The relative paths of the regular files below a folder, in name order.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  if (!fs::is_directory(folder)) throw std::runtime_error(folder.string() + ": no such content folder");
  std::vector<std::string> paths;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    // The generic form uses "/" on each platform, as the file map needs.
    paths.push_back(fs::relative(e.path(), folder).generic_string());
  }
  // Directory iteration has no defined order; sorting makes the same folder give the same file
  // map.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Holds one whole file in memory at a time. Files already in `out` that the content folder no
// longer has are left there; they merely drop out of the file map.
void CopyFiles(const fs::path& contentFolder, const fs::path& out) {
  for (const std::string& rel : FilesBelow(contentFolder)) WriteFile(out / rel, ReadAll(contentFolder / rel));
}

// The stamp for a changed file: "7" gives "8".
std::string NextStamp(const std::string& stamp) {
  try {
    return std::to_string(std::stoll(stamp) + 1);
  } catch (const std::exception&) {
    // A stamp that does not start with a number, or whose number does not fit, starts again at 1.
    return "1";
  }
}

}  // namespace

// The temporary file lies in the target's own folder so that the rename stays within one file
// system and replaces the target in one step.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  // The error is not looked at here: without the folder, opening the temporary file fails and the
  // check after close throws.
  fs::create_directories(path.parent_path(), ec);
  const fs::path temp = path.parent_path() / ("." + path.filename().string() + ".publishing");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check brings out errors from the last flush, which would otherwise be
    // lost in the destructor before the rename.
    out.close();
    if (!out) throw std::runtime_error(temp.string() + ": cannot be written");
  }
  fs::rename(temp, path, ec);
  if (ec) throw std::runtime_error(path.string() + ": cannot be replaced: " + ec.message());
}

// Matches each file by path with its previous entry. For a previous stamp of "4", an unchanged
// file keeps its entry text and a changed one gets "5"; a path not listed before gets "1". A
// previous file too short to have a file map counts as having no entries, but a map that cannot be
// parsed throws, so stamps do not silently start over.
std::string VersionFileFor(const fs::path& contentFolder, const fs::path& previousVersionFile, const Versions& v) {
  // The previous entries by path (views into previousLines).
  std::map<std::string, VF::FileMapEntry, std::less<>> previous;
  std::vector<std::string> previousLines;
  if (fs::exists(previousVersionFile)) {
    previousLines = VF::SplitLines(ReadAll(previousVersionFile), true);
    std::string fault;
    if (previousLines.size() > VF::kFileMapLine) {
      if (auto entries = VF::ParseFileMap(previousLines[VF::kFileMapLine], &fault))
        for (auto& e : *entries) previous.emplace(std::string(e.path), e);
      else
        throw std::runtime_error(previousVersionFile.string() + ": " + fault);
    }
  }
  std::string map;
  for (const std::string& rel : FilesBelow(contentFolder)) {
    // A ";" separates the entries of the map, so a path containing one would break the list apart.
    if (const std::string why = VF::CheckPath(rel); !why.empty() || rel.find_first_of(",;") != std::string::npos)
      throw std::runtime_error((contentFolder / rel).string() + ": cannot be listed in a file map (" + (why.empty() ? "a , or ;" : why) + ")");
    // PublishVendor writes its version file at this path after copying and would overwrite the
    // content file.
    if (rel == "1003/10033") throw std::runtime_error((contentFolder / rel).string() + ": the name of the vendor layout's version file");
    const std::string bytes = ReadAll(contentFolder / rel);
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw std::runtime_error((contentFolder / rel).string() + ": larger than 2 GiB");
    const std::string hash = HashOf(bytes);
    const auto it = previous.find(rel);
    std::string entry;
    // An entry without a size cannot be confirmed as unchanged, so its file gets the next stamp.
    if (it != previous.end() && VF::LowerHex(it->second.sha256) == hash && it->second.size && *it->second.size == static_cast<int64_t>(bytes.size()))
      entry = it->second.text;
    else
      entry = VF::EntryText("0", it == previous.end() ? "1" : NextStamp(std::string(it->second.stamp)), rel, static_cast<int64_t>(bytes.size()), hash);
    if (!map.empty()) map.push_back(';');
    map.append(entry);
  }
  const std::vector<std::string> lines = {v.dateVer, v.resVer, v.innerVer, "", "", v.showVer, map};
  std::string text;
  for (const auto& l : lines) text.append(l).push_back('\n');
  return text;
}

void PublishStandard(const fs::path& contentFolder, const fs::path& root, const std::string& platform, const Versions& v) {
  const fs::path data = root / platform / v.resVer / "Data";
  // Built before anything is copied: it needs the old version.txt, and a file that cannot be
  // listed stops the publish while the tree is still untouched.
  const std::string text = VersionFileFor(contentFolder, data / "version.txt", v);
  CopyFiles(contentFolder, data);
  WriteFile(data / "version.txt", text);
}

// Version toVer must already be published, since its version file is the source; a missing one
// throws in ReadAll.
void WriteRedirect(const fs::path& root, const std::string& platform, const std::string& fromVer, const std::string& toVer) {
  const fs::path target = root / platform / toVer / "Data" / "version.txt";
  auto lines = VF::SplitLines(ReadAll(target), true);
  if (lines.size() < VF::kVersionLines) throw std::runtime_error(target.string() + ": no version file");
  lines[VF::kResVerLine] = toVer;
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text.append(lines[i]);
    if (i + 1 < lines.size()) text.push_back('\n');
  }
  WriteFile(root / platform / fromVer / "Data" / "version.txt", text);
}

void PublishVendor(const fs::path& contentFolder, const fs::path& root, const std::string& channel, const std::string& appResVer,
                   const std::string& vendorBase, const std::string& videoVer, const Versions& v) {
  const fs::path folder = root / vendorBase / v.resVer;
  const std::string text = VersionFileFor(contentFolder, folder / "1003" / "10033", v);
  CopyFiles(contentFolder, folder);
  WriteFile(folder / "1003" / "10033", text);
  std::string map;
  const std::vector<std::string> lines = {v.dateVer, "", "", v.resVer, "", "", "", "", "", videoVer};
  for (const auto& l : lines) map.append(l).push_back('\n');
  // Written last, so apps are sent to the new resource version only once its folder and version
  // file are complete.
  WriteFile(root / "quenda" / channel / "MapVersion" / appResVer / "version.txt", map);
}

// The values stand on the odd lines with empty lines between them, unlike the layout
// VersionFileFor writes, so the two texts are not interchangeable.
std::string InnerVersionText(const Versions& v) {
  const std::vector<std::string> lines = {"", v.dateVer, "", v.resVer, "", v.innerVer, "", v.showVer};
  std::string text;
  for (const auto& l : lines) text.append(l).push_back('\n');
  return text;
}

}  // namespace Tavrel::ContentTree
