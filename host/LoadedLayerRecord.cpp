/*
 * Keeps one layer version as a line of text in a file. Write fills a temporary file and renames it
 * over the old one, so Read meets the previous record or the new one, not a half-written mix. Read
 * gives no version for an absent file, quietly, and none for an unreadable or malformed one, with
 * the reason in problem if the caller passed it.
 */
#include "host/LoadedLayerRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace Tavrel {

namespace {

// A record is one short line; anything longer is not one.
constexpr size_t kMaxRecordBytes = 64;

}  // namespace

std::optional<LayerVersion> LoadedLayerRecord::Read(const std::string& path, std::string* problem) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno != ENOENT && problem) *problem = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // The spare byte tells a full record from an overlong one: 64 bytes, newline included, can pass,
  // while a 65th fills the buffer and is refused below.
  char buffer[kMaxRecordBytes + 1];
  size_t size = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer + size, sizeof buffer - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<size_t>(n);
    if (size == sizeof buffer) break;
  }
  ::close(fd);
  std::string_view text(buffer, size);
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const auto version = size <= kMaxRecordBytes ? LayerVersion::Parse(text) : std::nullopt;
  if (!version && problem) *problem = path + " does not hold a layer version";
  return version;
}

void LoadedLayerRecord::Write(const std::string& path, const LayerVersion& version) {
  const std::string temp = path + ".tmp";
  const std::string text = version.Text() + "\n";
  ::unlink(temp.c_str());
  // O_EXCL makes the open fail if the name reappeared after the unlink.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + temp + ": " + std::strerror(errno));
  // Synced before the rename, so that path is not switched to data still unwritten.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  const int error = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    const int why = written && closed ? errno : error;
    ::unlink(temp.c_str());
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(why));
  }
}

}  // namespace Tavrel
