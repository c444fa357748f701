// Names from outside (file maps, server lists, download batches) joined under a content
// folder and opened there: a name is refused or stays inside the root, and an opened file is
// inside the root whatever links the folder holds.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "content/ContentPath.h"

namespace {

// A content folder with a file, a folder, and links that point out of it in each way.
std::string MakeRoot() {
  static char root[64];
  std::snprintf(root, sizeof root, "/tmp/content_path_fuzzer.XXXXXX");
  if (!::mkdtemp(root)) std::abort();
  const std::string r = root;
  ::mkdir((r + "/a").c_str(), 0755);
  if (FILE* f = std::fopen((r + "/a/b.txt").c_str(), "w")) std::fclose(f);
  if (::symlink("/", (r + "/out").c_str()) != 0 || ::symlink("..", (r + "/a/up").c_str()) != 0 ||
      ::symlink("/etc/hostname", (r + "/a/host").c_str()) != 0 || ::symlink("b.txt", (r + "/a/same").c_str()) != 0)
    std::abort();
  std::atexit([] {
    const std::string r = root;
    for (const char* part : {"/a/b.txt", "/a/up", "/a/host", "/a/same", "/out"}) ::unlink((r + part).c_str());
    ::rmdir((r + "/a").c_str());
    ::rmdir(root);
  });
  char real[PATH_MAX];
  if (!::realpath(root, real)) std::abort();
  return real;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = MakeRoot();
  const std::string name(reinterpret_cast<const char*>(data), size);
  const bool usable = Common::ContentPath::CheckName(name).empty();
  if (usable && (Common::ContentPath::ClimbsOut(name) || name.front() == '/')) std::abort();
  try {
    const std::string joined = Common::ContentPath::Join(root, name);
    if (!usable || joined.compare(0, root.size() + 1, root + "/") != 0) std::abort();
  } catch (const std::invalid_argument&) {
    if (usable) std::abort();
  }
  std::string error;
  const int fd = Common::ContentPath::Open(root, name, O_RDONLY, 0, false, error);
  if (fd < 0) return 0;
  char where[PATH_MAX];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), where, sizeof where - 1);
  ::close(fd);
  if (n <= 0) std::abort();
  const std::string opened(where, static_cast<size_t>(n));
  // Inside the content folder, or the folder itself: "." names it, and opens for reading (for
  // writing a folder does not open).
  if (opened != root && opened.compare(0, root.size() + 1, root + "/") != 0) std::abort();
  return 0;
}
