/*
 * Reads small files whole and replaces them through a temporary and a rename, on plain POSIX
 * calls. Faults travel as text built from errno, so the code takes care that no cleanup call
 * changes errno before Reason has read it. Write runs its steps in a fixed order, and the one test
 * hook, shared by the whole process, is asked before each of them through Allowed. FlushBytes and
 * FlushFolder ask the same hook about their single step.
 */
#include "content/LocalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace Common {

namespace {

namespace fs = std::filesystem;

// An empty function counts as false, so with no hook set Allowed lets each step through.
std::function<bool(LocalFile::Step, const std::string&)>& Hook() {
  static std::function<bool(LocalFile::Step, const std::string&)> hook;
  return hook;
}

// False with errno set when the test hook fails this step.
bool Allowed(LocalFile::Step step, const std::string& path) {
  if (Hook() && Hook()(step, path)) {
    errno = EIO;
    return false;
  }
  return true;
}

// Describes the latest failure only, so call it before anything else that may set errno.
std::string Reason() { return std::strerror(errno); }

// A bare name such as "a.txt" has an empty parent, which stands for the current folder.
std::string FolderOf(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  // close may overwrite errno, and the caller's message needs the reason fsync gave.
  const int why = errno;
  ::close(fd);
  errno = why;
  return synced;
}

// Makes the missing folders of `folder`, each flushed into its parent, so a new file's folder
// is still there after a power loss. Empty or the fault.
std::string MakeFolders(const std::string& folder) {
  std::vector<fs::path> missing;
  std::error_code ec;
  // Walks up to the nearest entry that exists: for "a/b/c" with only "a" there, it collects
  // "a/b/c" and "a/b", which are then made in reverse. symlink_status counts a dangling link as
  // existing.
  for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
    missing.push_back(p);
    // The root is its own parent, so the walk would not end without this.
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST is no fault: someone else may have made the folder since the walk.
    if (::mkdir(it->c_str(), 0755) != 0 && errno != EEXIST) return "cannot make the folder " + it->string() + " (" + Reason() + ")";
    const std::string parent = it->parent_path().string();
    SyncFolder(parent.empty() ? "." : parent);
  }
  return {};
}

}  // namespace

LocalFile::ReadResult LocalFile::Read(const std::string& path, size_t maxBytes, bool followLink) {
  ReadResult result;
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer. O_NOFOLLOW concerns only
  // the last part of the path; links among its folders are still followed.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    // ENOTDIR means that a file stands where the path needs a folder, so there can be no such
    // file.
    result.missing = errno == ENOENT || errno == ENOTDIR;
    if (result.missing)
      result.fault = path + ": no such file";
    else if (errno == ELOOP && !followLink)
      result.fault = path + ": a symbolic link, which is not followed";
    else
      result.fault = path + ": cannot be read (" + Reason() + ")";
    return result;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks the open descriptor rather than the path, so the checks hold for the very file that is
  // read even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    result.fault = path + ": cannot be read (" + Reason() + ")";
    return result;
  }
  if (S_ISDIR(st.st_mode)) {
    result.fault = path + ": a folder, not a file";
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.fault = path + ": not a plain file";
    return result;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    result.fault = path + ": " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) + " such a file may hold";
    return result;
  }
  // One byte more than expected shows a file that grew while it was read.
  result.bytes.resize(static_cast<size_t>(st.st_size) + 1);
  size_t done = 0;
  while (done < result.bytes.size()) {
    const ssize_t n = ::read(fd, result.bytes.data() + done, result.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.fault = path + ": cannot be read (" + Reason() + ")";
      result.bytes.clear();
      return result;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  // A 3-byte file gets a 4-byte buffer: 3 bytes read is the whole file, 4 means it grew.
  if (done > maxBytes || done > static_cast<size_t>(st.st_size)) {
    result.fault = path + ": grew while it was read";
    result.bytes.clear();
    return result;
  }
  result.bytes.resize(done);
  return result;
}

std::string LocalFile::Write(const std::string& path, std::string_view bytes, mode_t mode, bool makeFolders) {
  const fs::path target(path);
  if (target.filename().empty()) return "cannot write " + path + ": it names no file";
  const std::string folder = FolderOf(path);
  if (makeFolders)
    if (std::string fault = MakeFolders(folder); !fault.empty()) return "cannot write " + path + ": " + fault;
  // Beside the target, so that the rename stays within one file system: "Data/version.txt" goes
  // through "Data/.version.txt.new".
  const std::string temporary = (fs::path(folder) / ("." + target.filename().string() + ".new")).string();
  // What a crash left, or a link someone planted, goes first: the temporary is always new.
  ::unlink(temporary.c_str());
  // Takes the reason before the unlink, which may change errno.
  const auto fail = [&](const char* step) {
    const std::string why = Reason();
    ::unlink(temporary.c_str());
    return "cannot write " + path + " (" + step + ": " + why + "; temporary " + temporary + "); the file is as it was";
  };
  const int fd = Allowed(Step::Create, path) ? ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode) : -1;
  if (fd < 0) return fail("creating the temporary");
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = Allowed(Step::WriteBytes, path) ? ::write(fd, bytes.data() + done, bytes.size() - done) : -1;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so one is supplied for the message.
      if (n == 0) errno = ENOSPC;
      const int why = errno;
      ::close(fd);
      errno = why;
      return fail("writing");
    }
    done += static_cast<size_t>(n);
  }
  // The flush must come before the rename, or a power loss could leave the target's name on a file
  // without its bytes.
  if (!Allowed(Step::Flush, path) || ::fsync(fd) != 0) {
    const int why = errno;
    ::close(fd);
    errno = why;
    return fail("flushing");
  }
  // Some file systems report a failed write only at close.
  if (::close(fd) != 0) return fail("closing");
  if (!Allowed(Step::Rename, path) || ::rename(temporary.c_str(), path.c_str()) != 0) return fail("renaming onto it");
  // The rename is done and the target already holds the new bytes, so this does not go through
  // fail, which says that the file is as it was.
  if (!Allowed(Step::FlushFolder, path) || !SyncFolder(folder))
    return "wrote " + path + " but cannot flush its folder " + folder + " (" + Reason() + "); a power loss may undo the write";
  return {};
}

std::string LocalFile::FlushBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "cannot flush " + path + " (" + Reason() + ")";
  const bool flushed = Allowed(Step::Flush, path) && ::fsync(fd) == 0;
  const int why = errno;
  ::close(fd);
  errno = why;
  if (!flushed) return "cannot flush " + path + " (" + Reason() + ")";
  return {};
}

std::string LocalFile::FlushFolder(const std::string& folder) {
  if (!Allowed(Step::FlushFolder, folder) || !SyncFolder(folder)) return "cannot flush the folder " + folder + " (" + Reason() + ")";
  return {};
}

void LocalFile::SetFaultHook(std::function<bool(Step, const std::string&)> hook) { Hook() = std::move(hook); }

}  // namespace Common
