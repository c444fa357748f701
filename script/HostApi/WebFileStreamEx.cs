// The content stream: a System.IO.Stream over the host's own (content/FileStreamEx.h), which
// gives an asset pack's plain bytes as they are read, restoring the head and tail windows of a
// file of `maxLength` bytes (on the desktop the file is returned as stored), and reports the
// read fraction of every read but the first to the update screen. It reads and seeks; it does
// not write. Any thread may use it, one at a time; while AsyncLoadAB reads it, its own reads
// throw InvalidOperationException. A missing file throws FileNotFoundException, a file that
// cannot be opened IOException or UnauthorizedAccessException.
using System;
using System.IO;

namespace Tavrel {
  public sealed partial class FileStreamEx : Stream {
    long id;
    readonly bool canRead;

    public FileStreamEx(int up, int down, int maxLength, string path, FileMode mode, FileAccess access, FileShare share, int bufferSize, bool useAsync) {
      if (path == null) throw new ArgumentNullException("path");
      id = NativeOpen(up, down, maxLength, path, (int)mode, (int)access, (int)share, bufferSize, useAsync);
      canRead = (access & FileAccess.Read) != 0;
    }

    // A stream the layer dropped without closing it closes when it is collected.
    ~FileStreamEx() { Dispose(false); }

    internal long Handle {
      get {
        if (id == 0) throw new ObjectDisposedException("FileStreamEx");
        return id;
      }
    }

    // The path the stream was opened on.
    public string filePath { get { return NativePath(Handle); } }
    public string Name { get { return filePath; } }

    public override bool CanRead { get { return id != 0 && canRead; } }
    public override bool CanSeek { get { return id != 0; } }
    public override bool CanWrite { get { return false; } }
    public override long Length { get { return NativeLength(Handle); } }
    public override long Position {
      get { return NativePosition(Handle); }
      set { NativeSeek(Handle, value, (int)SeekOrigin.Begin); }
    }

    public override int Read(byte[] buffer, int offset, int count) {
      if (buffer == null) throw new ArgumentNullException("buffer");
      return NativeRead(Handle, buffer, offset, count);
    }
    public override long Seek(long offset, SeekOrigin origin) { return NativeSeek(Handle, offset, (int)origin); }
    public override void Flush() {}
    public override void SetLength(long value) { throw new NotSupportedException("FileStreamEx does not write"); }
    public override void Write(byte[] buffer, int offset, int count) { throw new NotSupportedException("FileStreamEx does not write"); }

    protected override void Dispose(bool disposing) {
      if (id != 0) {
        NativeClose(id);
        id = 0;
      }
      base.Dispose(disposing);
    }
  }
}
