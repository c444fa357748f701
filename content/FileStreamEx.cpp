/*
 * Reads a content file as a stream and restores its substituted bytes on the way out. Read takes
 * stored bytes through an optional read-ahead buffer, then substitutes them in the caller's memory
 * by their file position. The buffer keeps the stored form, so reading a byte again after a Seek
 * does not substitute it twice. The process-wide table must be set before a stream is constructed,
 * and after Close both Read and Length throw.
 */
#include "content/FileStreamEx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "engine/Application.h"

namespace Tavrel {

namespace {

// This table is separate from the one DataHelperGet keeps; setting one does not set the other.
std::optional<SubstitutionTable>& ProcessTable() {
  static std::optional<SubstitutionTable> table;
  return table;
}

// Translates mode and access to open(2) flags. CreateNew fails when the file exists, because
// O_EXCL goes with O_CREAT; OpenOrCreate is also accepted with read access and may then create an
// empty file.
int OpenFlags(FileMode mode, FileAccess access) {
  const bool writes = access != FileAccess::Read;
  int flags = access == FileAccess::Read ? O_RDONLY : access == FileAccess::Write ? O_WRONLY : O_RDWR;
  switch (mode) {
    case FileMode::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case FileMode::Create: flags |= O_CREAT | O_TRUNC; break;
    case FileMode::Open: break;
    case FileMode::OpenOrCreate: flags |= O_CREAT; break;
    case FileMode::Truncate: flags |= O_TRUNC; break;
    case FileMode::Append: flags |= O_CREAT | O_APPEND; break;
  }
  const bool modeWrites = mode == FileMode::CreateNew || mode == FileMode::Create || mode == FileMode::Truncate || mode == FileMode::Append;
  // Refused before open is called, since POSIX leaves O_TRUNC with O_RDONLY undefined and the file
  // might be emptied.
  if (modeWrites && !writes) throw std::invalid_argument("FileStreamEx: this open mode changes the file and needs write access");
  return flags | O_CLOEXEC;
}

// _maxLength - _down - 1, the first position of the tail window; lengths and windows too large
// for a file position are refused rather than left to wrap.
int64_t TailStart(int64_t maxLength, int32_t down, const std::string& path) {
  int64_t remain = 0;
  // The window is widened before 1 is added, so the largest int32_t does not overflow. A length of
  // 1000 with 200 gives 799; a length of 100 gives -101, which is allowed and means the tail
  // reaches over the whole file.
  if (__builtin_sub_overflow(maxLength, int64_t{down} + 1, &remain)) {
    throw std::invalid_argument("FileStreamEx: a length of " + std::to_string(maxLength) + " with a tail window of " + std::to_string(down) +
                                " gives no file position for \"" + path + "\"");
  }
  return remain;
}

}  // namespace

void FileStreamEx::SetTable(std::optional<SubstitutionTable> table) { ProcessTable() = table; }

// The windows come from the maxLength passed in, not from the size of the file on disk, so a wrong
// length puts the tail window in the wrong place. The share mode and the last flag have no effect.
FileStreamEx::FileStreamEx(int32_t up, int32_t down, int64_t maxLength, std::string path, FileMode mode, FileAccess access, FileShare,
                           int32_t bufferSize, bool)
    : filePath(std::move(path)),
      _maxLength(maxLength),
      _up(up),
      _down(down),
      _remain(TailStart(maxLength, down, filePath)),
      _platform(engine::Application::Platform()),
      windows_(SubstitutionWindows::For(maxLength, up, down)) {
  if (!ProcessTable()) throw std::logic_error("FileStreamEx: content table B is not set (FileStreamEx::SetTable at start-up)");
  ByteArr = *ProcessTable();
  // Opened without waiting, so a pipe in the file's place is refused rather than waited on
  // for ever; only a plain file is a content file.
  fd_ = ::open(filePath.c_str(), OpenFlags(mode, access) | O_NONBLOCK, 0644);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "FileStreamEx: cannot open \"" + filePath + "\"");
  if (struct stat st {}; ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    // A destructor does not run when its constructor throws, so the descriptor has to be closed
    // here. The error code is chosen beforehand and does not depend on errno after the close.
    Close();
    throw std::system_error(why, std::generic_category(), "FileStreamEx: cannot open \"" + filePath + "\": not a plain file");
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  readable_ = access != FileAccess::Write;
  if (mode == FileMode::Append) position_ = Length();
  // A size of 0 or 1 leaves the buffer as it is, without read-ahead.
  if (bufferSize > 1) buffer_.resize(static_cast<size_t>(bufferSize));
}

FileStreamEx::~FileStreamEx() { Close(); }

// May be called repeatedly: fd_ becomes -1, so the destructor does not close a descriptor number
// that may since belong to another file.
void FileStreamEx::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  bufferLength_ = 0;
}

int32_t FileStreamEx::Read(std::span<uint8_t> buffer, int32_t offset, int32_t count) {
  if (fd_ < 0) throw std::logic_error("FileStreamEx: read after Close of \"" + filePath + "\"");
  if (!readable_) throw std::logic_error("FileStreamEx: \"" + filePath + "\" was opened without read access");
  // Negative values are ruled out first, because the casts to size_t would turn them into huge
  // numbers.
  if (offset < 0 || count < 0 || static_cast<size_t>(offset) + static_cast<size_t>(count) > buffer.size())
    throw std::out_of_range("FileStreamEx: read of " + std::to_string(count) + " bytes at offset " + std::to_string(offset) +
                            " does not fit a buffer of " + std::to_string(buffer.size()));
  uint8_t* out = buffer.data() + offset;
  // Kept because position_ moves on before the substitution, which needs the position of the first
  // byte read. If ReadStored throws, position_ has not moved.
  const int64_t start = position_;
  const size_t n = ReadStored(out, static_cast<size_t>(count));
  position_ += static_cast<int64_t>(n);
  _count = static_cast<int32_t>(n);
  ++_numTimes;
  // Only the n bytes actually read are substituted. On platform 0 the caller gets them as stored.
  if (_platform != 0) SubstituteInPlace(ByteArr, windows_, start, std::span<uint8_t>(out, n));
  // The furthest position reached, so seeking back and reading again does not make the progress
  // fall.
  _curIndex = std::max(_curIndex, start + static_cast<int64_t>(n));
  if (_numTimes > 1 && ProgressHook) ProgressHook(filePath, Fraction());
  return _count;
}

// Returns fewer bytes than asked only at the end of the file. With a 4096-byte buffer, a read of
// 10 at position 0 fills the buffer and copies 10; a read of 5000 then takes the remaining 4086
// from it and refills it for the last 914. With an empty buffer each read goes directly to the
// file.
size_t FileStreamEx::ReadStored(uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    const int64_t at = position_ + static_cast<int64_t>(done);
    const int64_t bufferEnd = bufferStart_ + static_cast<int64_t>(bufferLength_);
    if (at >= bufferStart_ && at < bufferEnd) {
      const size_t take = std::min(count - done, static_cast<size_t>(bufferEnd - at));
      std::memcpy(out + done, buffer_.data() + (at - bufferStart_), take);
      done += take;
      continue;
    }
    // Large reads go straight into the caller's buffer; small ones through the read-ahead.
    if (count - done >= buffer_.size()) return done + ReadAt(out + done, count - done, at);
    bufferLength_ = ReadAt(buffer_.data(), buffer_.size(), at);
    bufferStart_ = at;
    // Nothing was read, so the position is at or past the end; without this the loop would never
    // finish.
    if (bufferLength_ == 0) break;
  }
  return done;
}

// pread takes an explicit position and leaves the descriptor's own offset alone, so position_
// decides where reading goes on. The loop joins short reads and retries interrupted ones.
size_t FileStreamEx::ReadAt(uint8_t* out, size_t count, int64_t position) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(position + static_cast<int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), "FileStreamEx: cannot read \"" + filePath + "\"");
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// Leaves the buffer alone, since ReadStored checks whether the new position lies inside it. A
// target past the end is accepted and the next Read there returns 0. A refused seek leaves
// position_ unchanged.
int64_t FileStreamEx::Seek(int64_t offset, SeekOrigin origin) {
  const int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? position_ : Length();
  int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target)) {
    throw std::invalid_argument("FileStreamEx: seek by " + std::to_string(offset) + " from " + std::to_string(base) +
                                " passes the largest file position of \"" + filePath + "\"");
  }
  if (target < 0) throw std::invalid_argument("FileStreamEx: seek before the start of \"" + filePath + "\"");
  position_ = target;
  return position_;
}

// Asks the system on each call, so it follows a file that grows and may differ from _maxLength.
int64_t FileStreamEx::Length() const {
  if (fd_ < 0) throw std::logic_error("FileStreamEx: length after Close of \"" + filePath + "\"");
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw std::system_error(errno, std::generic_category(), "FileStreamEx: cannot stat \"" + filePath + "\"");
  return static_cast<int64_t>(st.st_size);
}

// Restores a single byte by its position. For 400, 200 and a length of 1000, positions 400 to 798
// are returned unchanged and 799 is looked up. For a length of 500, _remain is 299, so no index
// passes both comparisons and the windows leave no plain byte between them.
uint8_t FileStreamEx::GetDataNew(int64_t index, uint8_t b, bool isOk) const {
  if (isOk || _platform == 0 || (_up <= index && index < _remain)) return b;
  return ByteArr[b];
}

float FileStreamEx::Fraction() const {
  // A fraction for the progress bar: an unknown (0) length reads as done, never as infinity.
  if (_maxLength <= 0) return 1.0f;
  // Capped at 1 because the file may be longer than _maxLength; dividing as double keeps large
  // positions precise.
  return static_cast<float>(std::min(1.0, static_cast<double>(_curIndex) / static_cast<double>(_maxLength)));
}

}  // namespace Tavrel
