// A file stream over a stored content file (an asset pack) that gives the plain bytes as they
// are read: each byte is restored by its true file position, through table B when it lies in
// the head or tail window of a file of `maxLength` bytes, so a reader that seeks, re-reads or
// reads in any order still gets the plain file. On platform code 0 (desktop editor) the file
// is returned as stored. Every read but the first reports progress through ProgressHook.
// Table B is a deployment setting that the host hands over once at start-up (SetTable).
// Thread rules: SetTable and ProgressHook are set at start-up, before any stream is read. A
// stream is used by one thread at a time; ProgressHook is called on the reading thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/ContentSubstitution.h"

namespace Tavrel {

// Open arguments, numbered as the scripted layer passes them.
enum class FileMode : int32_t { CreateNew = 1, Create = 2, Open = 3, OpenOrCreate = 4, Truncate = 5, Append = 6 };
enum class FileAccess : int32_t { Read = 1, Write = 2, ReadWrite = 3 };
// This platform's files have no share modes: the argument is accepted and has no effect.
enum class FileShare : int32_t { None = 0, Read = 1, Write = 2, ReadWrite = 3, Delete = 4 };
enum class SeekOrigin : int32_t { Begin = 0, Current = 1, End = 2 };

class FileStreamEx {
 public:
  // (file path, fraction of the file read so far). The host points it at the main-thread
  // helper's PreLoadFile action; an empty hook is skipped.
  using ProgressAction = std::function<void(const std::string&, float)>;
  static inline ProgressAction ProgressHook;

  // The process-wide table B; none clears it.
  static void SetTable(std::optional<SubstitutionTable> table);

  // Opens `path`; throws std::system_error naming the path when it cannot, std::logic_error
  // when table B is not set, std::invalid_argument for a mode that writes with read access or
  // a `maxLength` and `down` whose tail window starts outside the 64-bit file positions.
  // `bufferSize` is the read-ahead buffer for small reads (1 or less: none); reads block on
  // the caller's thread whatever `useAsync` says. Reads the platform code of the running engine.
  FileStreamEx(int32_t up, int32_t down, int64_t maxLength, std::string path, FileMode mode = FileMode::Open,
               FileAccess access = FileAccess::Read, FileShare share = FileShare::Read, int32_t bufferSize = 4096,
               bool useAsync = false);
  ~FileStreamEx();
  FileStreamEx(const FileStreamEx&) = delete;
  FileStreamEx& operator=(const FileStreamEx&) = delete;

  // Reads up to `count` bytes from the current position into buffer[offset..], restored, and
  // returns how many (0 at the end). Bytes of `buffer` outside them are left as they were.
  // Throws std::out_of_range when [offset, offset + count) is not inside `buffer`,
  // std::logic_error after Close or without read access, std::system_error on a read failure.
  int32_t Read(std::span<uint8_t> buffer, int32_t offset, int32_t count);
  // Moves the position and returns it; a position before the start, or past the largest 64-bit
  // position, throws std::invalid_argument and leaves the position as it was.
  int64_t Seek(int64_t offset, SeekOrigin origin);
  int64_t Position() const { return position_; }
  void SetPosition(int64_t position) { Seek(position, SeekOrigin::Begin); }
  // The file's length now (as stored; `maxLength` is what the creator said it is).
  int64_t Length() const;
  // Closes the file; later reads throw. Closing twice does nothing.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // One restored byte: b when isOk, on platform code 0, or when _up <= index < _remain;
  // otherwise B[b].
  uint8_t GetDataNew(int64_t index, uint8_t b, bool isOk) const;

  std::string filePath;

 private:
  size_t ReadStored(uint8_t* out, size_t count);
  size_t ReadAt(uint8_t* out, size_t count, int64_t position);
  float Fraction() const;

  int64_t _curIndex = 0;  // the furthest file position read so far
  int64_t _maxLength;
  int32_t _up;
  int32_t _down;
  int64_t _remain;  // _maxLength - _down - 1, the first position of the tail window
  int32_t _count = 0;     // bytes returned by the last read
  int32_t _numTimes = 0;  // reads so far
  int32_t _platform;
  SubstitutionTable ByteArr;

  SubstitutionWindows windows_;
  int fd_ = -1;
  bool readable_ = false;
  int64_t position_ = 0;
  // Read-ahead: stored bytes of the file positions [bufferStart_, bufferStart_ + bufferLength_).
  std::vector<uint8_t> buffer_;
  int64_t bufferStart_ = 0;
  size_t bufferLength_ = 0;
};

}  // namespace Tavrel
