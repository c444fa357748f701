// Reading and writing the small files the app keeps on the device (the local version file, the
// downloaded content, the stored settings, the records and flags under the data root, the
// settings file beside the program), one way for all of them:
//
//   std::string fault = LocalFile::Write(root + "/PlayerPrefs.txt", text, 0600);
//   if (!fault.empty()) Debug::LogError(fault);
//   LocalFile::ReadResult read = LocalFile::Read(path, 1 << 20);
//   if (read.missing) ...; else if (!read.fault.empty()) Debug::LogWarning(read.fault);
//
// A write survives a kill or a power loss at any moment: the bytes go to a temporary file
// beside the target (made anew, never through a link planted there), are flushed to the disk,
// the temporary is renamed over the target, and the folder is flushed, so the target is always
// either the old file or the new one whole. A read takes only a plain file and at most the
// bytes its caller expects such a file to hold, so a huge file, a folder, a pipe or a device
// in its place costs nothing and hangs nothing; the fault names the file and what is wrong.
//
// Thread rules: plain functions; any thread. The fault hook is for tests and set while no
// write runs.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace Common {

class LocalFile {
 public:
  LocalFile() = delete;

  struct ReadResult {
    std::string bytes;
    std::string fault;     // empty when the bytes are the whole file
    bool missing = false;  // no such file (fault says so too)
  };
  // The whole plain file at `path` when it holds at most `maxBytes` bytes. With `followLink`
  // false a symbolic link at `path` is refused rather than followed.
  static ReadResult Read(const std::string& path, size_t maxBytes, bool followLink = true);

  // Replaces (or creates) `path` with `bytes` as described above; with `makeFolders` its
  // missing folders are made (and flushed) first. Empty on success, else the fault naming the
  // file; the target is then as it was.
  static std::string Write(const std::string& path, std::string_view bytes, mode_t mode = 0644, bool makeFolders = false);

  // A file written by other means (a download) reaches the disk in two steps, so that a record
  // which lists it is never ahead of it: its bytes (FlushBytes, before it is renamed into its
  // place; the rename keeps them), then, once it is in its place, its folder's entry
  // (FlushFolder; one flush serves every file renamed into that folder before it). Each is
  // empty on success, else the fault naming the file or folder. They may wait for the disk:
  // call them off the main thread.
  static std::string FlushBytes(const std::string& path);
  static std::string FlushFolder(const std::string& folder);

  // The steps of a write, in order, for the fault hook.
  enum class Step { Create, WriteBytes, Flush, Rename, FlushFolder };
  // Tests: a hook asked before each step; returning true makes that step fail (as an I/O
  // error), as if the app had stopped there. Null in the app.
  static void SetFaultHook(std::function<bool(Step, const std::string& path)> hook);
};

}  // namespace Common
