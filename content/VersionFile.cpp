/*
 * Converts version-file text to lines and back, and a file map line to entries and back. Reading
 * runs from SplitLines to ParseFileMap, which passes each entry's path to CheckPath; writing runs
 * from EntryText to Compose. The functions share no state, and format faults come back as text
 * instead of exceptions.
 */
#include "content/VersionFile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cctype>
#include <unordered_set>

namespace Tavrel::VersionFile {

// An empty text gives one empty line, not none. Text beyond `maxLines` is dropped, not joined to
// the last line.
std::vector<std::string> SplitLines(std::string_view text, bool skipBom, size_t maxLines) {
  if (skipBom && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> lines;
  size_t start = 0;
  while (lines.size() < maxLines) {
    const size_t end = text.find('\n', start);
    const std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (piece.find('\r') == std::string_view::npos) {
      lines.emplace_back(piece);
    } else {
      std::string line;
      line.reserve(piece.size());
      for (char c : piece)
        if (c != '\r') line.push_back(c);
      lines.push_back(std::move(line));
    }
    // The end test comes after the line is stored, which yields the final empty line: for "a\n",
    // `start` becomes 2, the text's size, and the next round stores "" before leaving.
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string NeedLines(const std::vector<std::string>& lines, size_t need) {
  if (lines.size() >= need) return {};
  return "has " + std::to_string(lines.size()) + " lines, needs " + std::to_string(need);
}

std::string CheckPath(std::string_view path) {
  if (path.empty()) return "empty path";
  if (path.front() == '/') return "absolute path \"" + std::string(path) + "\"";
  if (path.find('\\') != std::string_view::npos) return "path with a backslash \"" + std::string(path) + "\"";
  if (path.find('\0') != std::string_view::npos) return "path with a NUL byte";
  size_t start = 0;
  // The `<=` is needed to see a trailing slash: in "a/" the second part starts at 2, the path's
  // size, and is refused as empty. With `<` it would pass.
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..")
      return "path \"" + std::string(path) + "\" has a part \"" + std::string(part) + "\" that leaves or does not name a folder";
    start = end + 1;
  }
  return {};
}

namespace {

bool IsSha256(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace

std::string LowerHex(std::string_view hex) {
  std::string lower(hex);
  // The cast matters because tolower is undefined for negative values other than EOF, which a
  // plain char can hold.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// `fault` may be null, and is written only on failure, so a caller must look at the result and not
// at the text.
std::optional<std::vector<FileMapEntry>> ParseFileMap(std::string_view line, std::string* fault) {
  std::vector<FileMapEntry> entries;
  if (line.empty()) return entries;
  entries.reserve(static_cast<size_t>(std::count(line.begin(), line.end(), ';')) + 1);
  auto fail = [&](size_t index, const std::string& what) {
    if (fault) *fault = "file map entry " + std::to_string(index) + ": " + what;
    return std::nullopt;
  };
  size_t start = 0;
  for (size_t i = 0;; ++i) {
    const size_t end = std::min(line.find(';', start), line.size());
    const std::string_view text = line.substr(start, end - start);
    if (text.empty()) return fail(i, "empty entry");
    // Fields 0 to 4 (more are carried in the text); `count` of them seen.
    std::string_view fields[5];
    // `count` runs on past 5 while only the first five fields are stored.
    size_t count = 0, at = 0;
    while (true) {
      const size_t comma = text.find(',', at);
      if (count < 5) fields[count] = text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
      ++count;
      if (comma == std::string_view::npos) break;
      at = comma + 1;
    }
    if (count < 3) return fail(i, "\"" + std::string(text) + "\" has " + std::to_string(count) + " fields, needs 3");
    FileMapEntry entry;
    entry.text = text;
    entry.stamp = fields[1];
    entry.path = fields[2];
    if (std::string why = CheckPath(entry.path); !why.empty()) return fail(i, why);
    // Fields go by position, so an entry with a hash must also have a size: "0,1,p,," fails here
    // on its empty size.
    if (count >= 4) {
      const std::string_view sizeText = fields[3];
      int32_t size = 0;
      const auto [stop, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
      // from_chars stops at the first character that does not fit, so "12x" is caught by the
      // `stop` test and 2147483648 by `ec`. A minus sign is accepted, so a size can be negative.
      if (sizeText.empty() || ec != std::errc() || stop != sizeText.data() + sizeText.size())
        return fail(i, "size \"" + std::string(sizeText) + "\" of \"" + std::string(entry.path) + "\" is no 32-bit number");
      entry.size = size;
    }
    if (count >= 5) {
      if (!IsSha256(fields[4])) return fail(i, "field 4 of \"" + std::string(entry.path) + "\" is no SHA-256");
      entry.sha256 = fields[4];
    }
    entries.push_back(entry);
    // A final ";" does not end the loop here: for "0,1,p;" `end` is 5 and the size 6, so another
    // round finds the empty entry and refuses it.
    if (end == line.size()) break;
    start = end + 1;
  }
  // Each path once: the paths' hashes sorted, and only paths of equal hash compared (sorting
  // numbers touches far less memory than a set of the texts on large maps).
  std::vector<std::pair<uint64_t, uint32_t>> hashes;
  hashes.reserve(entries.size());
  const std::hash<std::string_view> hash;
  for (size_t i = 0; i < entries.size(); ++i) hashes.emplace_back(hash(entries[i].path), static_cast<uint32_t>(i));
  std::sort(hashes.begin(), hashes.end());
  for (size_t i = 1; i < hashes.size(); ++i) {
    if (hashes[i].first != hashes[i - 1].first) continue;
    // Different paths can share a hash, so looking at the neighbour alone is not enough. In a run
    // p, q, p the last p skips q and still meets the first p. With several repeated paths, hash
    // order decides which is reported.
    for (size_t j = i; j-- > 0 && hashes[j].first == hashes[i].first;) {
      if (entries[hashes[j].second].path != entries[hashes[i].second].path) continue;
      const uint32_t later = std::max(hashes[i].second, hashes[j].second);
      return fail(later, "path \"" + std::string(entries[later].path) + "\" is listed twice");
    }
  }
  return entries;
}

// Nothing is escaped: a "," or ";" inside a field would be read back as a separator, so the caller
// must pass texts without them.
std::string EntryText(std::string_view field0, std::string_view stamp, std::string_view path, int64_t size, std::string_view sha256) {
  std::string text;
  text.append(field0).append(",").append(stamp).append(",").append(path).append(",").append(std::to_string(size));
  if (!sha256.empty()) text.append(",").append(sha256);
  return text;
}

// Splitting the result gives one line more than went in, as the last "\n" is followed by an empty
// line: {"a"} comes back as {"a", ""}.
std::string Compose(const std::vector<std::string>& lines) {
  size_t total = kByteOrderMark.size();
  for (const auto& l : lines) total += l.size() + 1;
  std::string bytes;
  bytes.reserve(total);
  bytes.append(kByteOrderMark);
  for (const auto& l : lines) bytes.append(l).push_back('\n');
  return bytes;
}

}  // namespace Tavrel::VersionFile
