// Paths inside a content folder made from names that come from outside (a file map, a
// server's list, a batch of destinations): a name is joined under its root only when it is
// relative and climbs out nowhere, and a file below the root is opened without following a
// symbolic link at any step inside the root, so a name or a planted link cannot aim a write
// anywhere else. The root itself is the device's own and may hold links above it.
//
//   std::string error;
//   const int fd = ContentPath::Open(resPath, "Data/1003/10031", O_WRONLY | O_CREAT | O_TRUNC, 0644, true, error);
//   if (fd < 0) Debug::LogError(error);
//
// Thread rules: plain functions; any thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace Common {

class ContentPath {
 public:
  ContentPath() = delete;

  // True when a path has a ".." part, which climbs out of the folder the path names.
  static bool ClimbsOut(std::string_view path);
  // Empty when `name` may be joined under a root: not empty, not absolute, no ".." part, no
  // NUL, not ending in "/" (it must name a file). Otherwise why not, quoting the name.
  static std::string CheckName(std::string_view name);
  // root + "/" + name; std::invalid_argument with CheckName's text for a name it refuses.
  static std::string Join(std::string_view root, std::string_view name);
  // The first of root/name's folders below the root, or the file itself, that is a symbolic
  // link (as a path); empty when none is (parts that do not exist yet are none).
  static std::string LinkOnTheWay(const std::string& root, std::string_view name);
  // Opens root/name with `flags` (O_NOFOLLOW and O_CLOEXEC added) and `mode`, walking the
  // folders inside the root one at a time without following links (making missing ones when
  // `makeFolders`). The descriptor, or -1 with `error` naming the name, the root and why (a
  // link where a folder or the file should be among the reasons).
  static int Open(const std::string& root, std::string_view name, int flags, mode_t mode, bool makeFolders, std::string& error);
};

}  // namespace Common
