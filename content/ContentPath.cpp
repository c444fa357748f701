/*
 * Judges a name as text first, then lets the kernel enforce the walk. Join and Open both refuse
 * whatever CheckName refuses before they build or open a path. Open then holds a descriptor for
 * each folder in turn and opens the next part relative to it, so renaming or replacing a folder
 * already passed cannot redirect the rest. LinkOnTheWay opens nothing: it asks lstat about ever
 * longer paths and reports the first link.
 */
#include "content/ContentPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace Common {

namespace {

// Empty parts are kept: "a//b/" gives "a", "", "b", "", and an empty path gives one empty part, so
// the result always has a back(). The views point into `path`, which must outlive them.
std::vector<std::string_view> Parts(std::string_view path) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

std::string Quoted(std::string_view name) {
  std::string out(1, '"');
  // Cut at the first NUL, so the message stays whole when printed as a C string.
  out.append(name.substr(0, name.find('\0')));
  out += '"';
  return out;
}

// Why a step of the walk failed: a link is named as such.
std::string Reason(int error) {
  if (error == ELOOP) return "a symbolic link, which is not followed";
  return std::strerror(error);
}

}  // namespace

bool ContentPath::ClimbsOut(std::string_view path) {
  // Whole parts are compared, so "..data" and "x..y" pass.
  for (std::string_view part : Parts(path))
    if (part == "..") return true;
  return false;
}

std::string ContentPath::CheckName(std::string_view name) {
  if (name.empty()) return "an empty name names no file";
  // System calls stop at a NUL, so they would open a shorter name than the one checked here.
  if (name.find('\0') != std::string_view::npos) return "the name " + Quoted(name) + " holds a NUL byte";
  if (name.front() == '/') return "the name " + Quoted(name) + " is absolute; names are taken below their folder";
  if (ClimbsOut(name)) return "the name " + Quoted(name) + " climbs out of its folder (\"..\")";
  if (name.back() == '/') return "the name " + Quoted(name) + " names a folder, not a file";
  return {};
}

std::string ContentPath::Join(std::string_view root, std::string_view name) {
  if (std::string problem = CheckName(name); !problem.empty()) throw std::invalid_argument(problem);
  std::string path(root);
  if (path.empty() || path.back() != '/') path += '/';
  return path + std::string(name);
}

std::string ContentPath::LinkOnTheWay(const std::string& root, std::string_view name) {
  std::string path = root;
  for (std::string_view part : Parts(name)) {
    if (part.empty() || part == ".") continue;
    if (path.empty() || path.back() != '/') path += '/';
    path += part;
    struct stat st {};
    // Nothing can lie below a missing part, so the walk ends here.
    if (::lstat(path.c_str(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode)) return path;
  }
  return {};
}

int ContentPath::Open(const std::string& root, std::string_view name, int flags, mode_t mode, bool makeFolders, std::string& error) {
  error.clear();
  const std::string where = Quoted(name) + " under " + root;
  if (std::string problem = CheckName(name); !problem.empty()) {
    error = problem + " (under " + root + ")";
    return -1;
  }
  // No O_NOFOLLOW here: the root itself may be a link.
  int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    error = "cannot open the folder " + root + " (" + std::strerror(errno) + ")";
    return -1;
  }
  const std::vector<std::string_view> parts = Parts(name);
  // Stops before the last part: "Data/1003/10031" walks Data and 1003, and leaves 10031 to the
  // final openat.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].empty() || parts[i] == ".") continue;
    const std::string part(parts[i]);
    int next = ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // EEXIST means someone else made the entry since the first try. The second open still has
    // O_NOFOLLOW, so a link put there meanwhile is refused.
    if (next < 0 && errno == ENOENT && makeFolders && (::mkdirat(folder, part.c_str(), 0755) == 0 || errno == EEXIST))
      next = ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // Saved now, because fstatat below may overwrite errno.
      const int why = errno;
      // A link to a folder fails O_DIRECTORY | O_NOFOLLOW with ENOTDIR on some systems.
      struct stat st {};
      const bool link = ::fstatat(folder, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
      error = "cannot open " + where + ": its folder \"" + part + "\" is " + (link ? Reason(ELOOP) : Reason(why));
      ::close(folder);
      return -1;
    }
    ::close(folder);
    // Only one folder descriptor is held at a time; the previous one is closed by now.
    folder = next;
  }
  const std::string file(parts.back());
  // O_NOFOLLOW guards only the last part of a path, which is why the folders were opened one by
  // one.
  const int fd = ::openat(folder, file.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) error = "cannot open " + where + " (" + Reason(errno) + ")";
  ::close(folder);
  return fd;
}

}  // namespace Common
