// The content's version files: the text format shared by the packed inner version file, the
// server's version files, the map-version file and the local version file, and the file map
// (line 6 of a version file). The host's update check reads them with these functions and the
// publisher writes them with them, so the two never disagree on a format.
//
// Text: lines split at every "\n", each without its "\r"s, numbered from 0; a text that ends
// with "\n" has a final empty line. File map: entries separated by ";", each a list of fields
// separated by ",": 0 carried, 1 the file's version stamp, 2 its path below the version's
// content folder, 3 (optional) its size in bytes (a signed 32-bit decimal), 4 (optional) the
// SHA-256 of its bytes in 64 hex digits.
//
// Thread rules: plain functions on values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrel::VersionFile {

// Line numbers of the version file.
inline constexpr size_t kResVerLine = 1;
inline constexpr size_t kShowVerLine = 5;
inline constexpr size_t kFileMapLine = 6;
// A version file has at least this many lines.
inline constexpr size_t kVersionLines = 7;
// The inner version file: date, resource, inner and display versions.
inline constexpr size_t kInnerDateLine = 1, kInnerResLine = 3, kInnerInnerLine = 5, kInnerShowLine = 7;
inline constexpr size_t kInnerLines = 8;
// The map-version file (vendor layout): resource version and video version.
inline constexpr size_t kMapResLine = 3, kMapVideoLine = 9;
inline constexpr size_t kMapLines = 10;
// The redirect version file: only line 1 is used, lines 0 to 3 must exist.
inline constexpr size_t kRedirectLines = 4;

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lines of a text, each without "\r", at most the first `maxLines`. With skipBom, a leading
// byte-order mark is dropped.
std::vector<std::string> SplitLines(std::string_view text, bool skipBom = false, size_t maxLines = SIZE_MAX);

// Empty when `lines` has at least `need` lines, else the fault ("has 3 lines, needs 7").
std::string NeedLines(const std::vector<std::string>& lines, size_t need);

// One entry of a file map; its texts are views into the line it was read from, valid while that
// line lives.
struct FileMapEntry {
  std::string_view text;   // the whole entry, as compared with the local one
  std::string_view stamp;  // field 1
  std::string_view path;   // field 2
  std::optional<int32_t> size;  // field 3
  std::string_view sha256;      // field 4 as written (either case); empty when the entry has none
};

// Hexadecimal text in lower case.
std::string LowerHex(std::string_view hex);

// The entries of a file map line, in order, or none with the fault in `fault`: an empty entry
// (say after a final ";"), fewer than three fields, a size that is no 32-bit decimal, a field 4
// that is no SHA-256, a path that is empty, absolute, has an empty or "." or ".." part, a "\\"
// or a NUL, or a path that an earlier entry has. An empty line is an empty map.
std::optional<std::vector<FileMapEntry>> ParseFileMap(std::string_view line, std::string* fault);

// Why a file map path is unusable, empty when it is fine (see ParseFileMap).
std::string CheckPath(std::string_view path);

// The entry text for a file: "0,stamp,path,size" and ",sha256" when one is given.
std::string EntryText(std::string_view field0, std::string_view stamp, std::string_view path, int64_t size, std::string_view sha256);

// The bytes of a version file from its lines: the byte-order mark, then every line followed by
// "\n".
std::string Compose(const std::vector<std::string>& lines);

}  // namespace Tavrel::VersionFile
