// Reads the protocol-buffers wire format from an array or a stream. Malformed or hostile input
// fails with an InvalidProtocolBufferException, never with a hang or a huge allocation: every
// length is checked against what is left of the input (or of the enclosing message) before
// anything is allocated, a stream's bytes are read in bounded chunks as they arrive, the
// whole input is capped by SizeLimit and nesting by RecursionLimit. A stream source is never
// read beyond the current limit, so a length-prefixed message leaves what follows it unread.
using System;
using System.IO;
using System.Text;

namespace Protobuf {
  public sealed class CodedInputStream : IDisposable {
    public const int DefaultSizeLimit = 64 << 20;
    public const int DefaultRecursionLimit = 100;
    const int StreamBufferSize = 4096;
    // A stream's length-delimited field grows its array by at most this much ahead of the
    // bytes that arrived.
    const int StreamChunk = 64 << 10;
    static readonly Encoding Utf8 = new UTF8Encoding(false, true);

    readonly Stream input;
    readonly bool leaveOpen;
    byte[] buffer;
    int bufferPos, bufferEnd;
    // The input position of buffer[0]; negative for an array read from an offset.
    int bufferBase;
    int currentLimit = int.MaxValue;
    int recursionDepth;
    uint lastTag;

    public CodedInputStream(byte[] data) : this(data, 0, data == null ? 0 : data.Length) {}

    public CodedInputStream(byte[] data, int offset, int length) {
      ArrayRange.Check(data, offset, length, "data");
      buffer = data;
      bufferPos = offset;
      bufferEnd = offset + length;
      bufferBase = -offset;
      currentLimit = length;
      SizeLimit = DefaultSizeLimit;
      RecursionLimit = DefaultRecursionLimit;
    }

    public CodedInputStream(Stream input) : this(input, false) {}

    public CodedInputStream(Stream input, bool leaveOpen) {
      if (input == null) throw new ArgumentNullException("input");
      this.input = input;
      this.leaveOpen = leaveOpen;
      buffer = new byte[StreamBufferSize];
      SizeLimit = DefaultSizeLimit;
      RecursionLimit = DefaultRecursionLimit;
    }

    // The most bytes a stream source is read for, and the deepest nesting of messages and groups.
    public int SizeLimit { get; set; }
    public int RecursionLimit { get; set; }

    // Bytes read so far.
    public long Position { get { return bufferBase + bufferPos; } }
    public uint LastTag { get { return lastTag; } }

    // At the end of the input, or of the message being read.
    public bool IsAtEnd {
      get {
        if (Position >= currentLimit) return true;
        return bufferPos == bufferEnd && !Refill(false);
      }
    }

    public bool ReachedLimit { get { return Position >= currentLimit; } }

    // Reads the next tag; 0 at the end of the input or of the message being read.
    public uint ReadTag() {
      if (IsAtEnd) {
        lastTag = 0;
        return 0;
      }
      ulong tag = ReadRawVarint64();
      if (tag > uint.MaxValue) throw new InvalidProtocolBufferException("a tag of more than 32 bits at byte " + Position);
      lastTag = (uint)tag;
      if (WireFormat.GetTagFieldNumber(lastTag) == 0) throw new InvalidProtocolBufferException("a tag with field number 0 at byte " + Position);
      if ((uint)WireFormat.GetTagWireType(lastTag) > (uint)WireType.Fixed32)
        throw new InvalidProtocolBufferException("a tag of wire type " + (uint)WireFormat.GetTagWireType(lastTag) + " (field " + WireFormat.GetTagFieldNumber(lastTag) + ") at byte " + Position);
      return lastTag;
    }

    public double ReadDouble() { return BitConverter.Int64BitsToDouble((long)ReadRawLittleEndian64()); }
    public float ReadFloat() {
      byte[] bytes = BitConverter.GetBytes(ReadRawLittleEndian32());
      return BitConverter.ToSingle(bytes, 0);
    }
    public ulong ReadUInt64() { return ReadRawVarint64(); }
    public long ReadInt64() { return (long)ReadRawVarint64(); }
    public int ReadInt32() { return (int)ReadRawVarint64(); }
    public ulong ReadFixed64() { return ReadRawLittleEndian64(); }
    public uint ReadFixed32() { return ReadRawLittleEndian32(); }
    public bool ReadBool() { return ReadRawVarint64() != 0; }
    public uint ReadUInt32() { return (uint)ReadRawVarint64(); }
    public int ReadEnum() { return (int)ReadRawVarint64(); }
    public int ReadSFixed32() { return (int)ReadRawLittleEndian32(); }
    public long ReadSFixed64() { return (long)ReadRawLittleEndian64(); }
    public int ReadSInt32() {
      uint n = (uint)ReadRawVarint64();
      return (int)(n >> 1) ^ -(int)(n & 1);
    }
    public long ReadSInt64() {
      ulong n = ReadRawVarint64();
      return (long)(n >> 1) ^ -(long)(n & 1);
    }

    // A text in UTF-8; bytes that are not UTF-8 are malformed input.
    public string ReadString() {
      int length = ReadLength();
      if (length == 0) return "";
      byte[] bytes = ReadRawBytes(length);
      try {
        return Utf8.GetString(bytes);
      } catch (DecoderFallbackException e) {
        throw new InvalidProtocolBufferException("a text field that is not UTF-8 (" + e.Message + ")", e);
      }
    }

    public byte[] ReadBytes() { return ReadRawBytes(ReadLength()); }

    // The length of a length-delimited field: at most what is left of the input is checked
    // when the bytes are read.
    public int ReadLength() {
      ulong length = ReadRawVarint64();
      if (length > int.MaxValue) throw new InvalidProtocolBufferException("a length of " + (long)length + " bytes at byte " + Position);
      return (int)length;
    }

    // Reads a length-delimited message into `message`.
    public void ReadMessage(IMessage message) {
      if (message == null) throw new ArgumentNullException("message");
      int length = ReadLength();
      if (recursionDepth >= RecursionLimit) throw new InvalidProtocolBufferException("messages nested deeper than " + RecursionLimit);
      int oldLimit = PushLimit(length);
      ++recursionDepth;
      try {
        message.MergeFrom(this);
        if (!ReachedLimit) {
          if (bufferPos == bufferEnd && !Refill(false)) throw InvalidProtocolBufferException.Truncated();
          throw new InvalidProtocolBufferException("an embedded message stopped before its length (an end-group tag outside a group?)");
        }
      } finally {
        --recursionDepth;
      }
      PopLimit(oldLimit);
    }

    // Reads no more than `length` bytes from here until PopLimit; returns the limit to restore.
    public int PushLimit(int length) {
      if (length < 0) throw new InvalidProtocolBufferException("a negative length");
      long limit = Position + length;
      if (limit > currentLimit) throw InvalidProtocolBufferException.Truncated();
      int old = currentLimit;
      currentLimit = (int)limit;
      return old;
    }

    public void PopLimit(int oldLimit) { currentLimit = oldLimit; }

    // Skips the field whose tag was read last (a group with everything in it).
    public void SkipLastField() {
      if (lastTag == 0) throw new InvalidOperationException("SkipLastField without a tag read before it");
      switch (WireFormat.GetTagWireType(lastTag)) {
        case WireType.Varint: ReadRawVarint64(); break;
        case WireType.Fixed64: SkipRawBytes(8); break;
        case WireType.Fixed32: SkipRawBytes(4); break;
        case WireType.LengthDelimited: SkipRawBytes(ReadLength()); break;
        case WireType.StartGroup: SkipGroup(lastTag); break;
        case WireType.EndGroup:
          throw new InvalidProtocolBufferException("an end-group tag (field " + WireFormat.GetTagFieldNumber(lastTag) + ") without its start");
      }
    }

    void SkipGroup(uint startTag) {
      if (recursionDepth >= RecursionLimit) throw new InvalidProtocolBufferException("groups nested deeper than " + RecursionLimit);
      ++recursionDepth;
      uint endTag = WireFormat.MakeTag(WireFormat.GetTagFieldNumber(startTag), WireType.EndGroup);
      for (;;) {
        uint tag = ReadTag();
        if (tag == 0) throw InvalidProtocolBufferException.Truncated();
        if (tag == endTag) break;
        if (WireFormat.GetTagWireType(tag) == WireType.EndGroup)
          throw new InvalidProtocolBufferException("the group of field " + WireFormat.GetTagFieldNumber(startTag) + " ends with the end tag of field " + WireFormat.GetTagFieldNumber(tag));
        SkipLastField();
      }
      --recursionDepth;
    }

    public ulong ReadRawVarint64() {
      ulong result = 0;
      for (int shift = 0; shift < 64; shift += 7) {
        byte b = ReadRawByte();
        result |= (ulong)(b & 0x7f) << shift;
        if (b < 0x80) return result;
      }
      throw new InvalidProtocolBufferException("a varint of more than 10 bytes at byte " + Position);
    }

    public uint ReadRawVarint32() { return (uint)ReadRawVarint64(); }

    public uint ReadRawLittleEndian32() {
      uint r = 0;
      for (int i = 0; i < 4; ++i) r |= (uint)ReadRawByte() << (8 * i);
      return r;
    }

    public ulong ReadRawLittleEndian64() {
      ulong r = 0;
      for (int i = 0; i < 8; ++i) r |= (ulong)ReadRawByte() << (8 * i);
      return r;
    }

    public byte ReadRawByte() {
      if (Position >= currentLimit) throw InvalidProtocolBufferException.Truncated();
      if (bufferPos == bufferEnd) Refill(true);
      return buffer[bufferPos++];
    }

    public byte[] ReadRawBytes(int size) {
      if (size < 0) throw new InvalidProtocolBufferException("a negative length");
      if (size > currentLimit - Position) throw InvalidProtocolBufferException.Truncated();
      int inBuffer = bufferEnd - bufferPos;
      if (size <= inBuffer) {
        byte[] direct = new byte[size];
        Buffer.BlockCopy(buffer, bufferPos, direct, 0, size);
        bufferPos += size;
        return direct;
      }
      // More than is buffered: an array source has no more; a stream's bytes are taken as they
      // come, so a length the stream does not back costs no more than the bytes it sent.
      if (input == null) throw InvalidProtocolBufferException.Truncated();
      if (Position + size > SizeLimit) throw SizeLimitExceeded();
      byte[] result = new byte[Math.Min(size, inBuffer + StreamChunk)];
      int filled = 0;
      while (filled < size) {
        if (bufferPos == bufferEnd) Refill(true);
        int take = Math.Min(size - filled, bufferEnd - bufferPos);
        if (filled + take > result.Length) Array.Resize(ref result, (int)Math.Min(size, Math.Max((long)result.Length * 2, filled + take)));
        Buffer.BlockCopy(buffer, bufferPos, result, filled, take);
        bufferPos += take;
        filled += take;
      }
      return result;
    }

    public void SkipRawBytes(int size) {
      if (size < 0) throw new InvalidProtocolBufferException("a negative length");
      if (size > currentLimit - Position) throw InvalidProtocolBufferException.Truncated();
      while (size > 0) {
        if (bufferPos == bufferEnd) Refill(true);
        int take = Math.Min(size, bufferEnd - bufferPos);
        bufferPos += take;
        size -= take;
      }
    }

    // Reads the next chunk of a stream source, never past the current limit; false (or, when
    // it must succeed, the truncation failure) at the end.
    bool Refill(bool mustSucceed) {
      if (input != null && Position < currentLimit) {
        if (Position >= SizeLimit) throw SizeLimitExceeded();
        long want = Math.Min(Math.Min((long)buffer.Length, (long)currentLimit - Position), (long)SizeLimit - Position);
        bufferBase += bufferEnd;
        bufferPos = bufferEnd = 0;
        int n = input.Read(buffer, 0, (int)want);
        if (n > 0) {
          bufferEnd = n;
          return true;
        }
      }
      if (mustSucceed) throw InvalidProtocolBufferException.Truncated();
      return false;
    }

    InvalidProtocolBufferException SizeLimitExceeded() {
      return new InvalidProtocolBufferException("the input is larger than the size limit of " + SizeLimit + " bytes");
    }

    public void Dispose() {
      if (input != null && !leaveOpen) input.Dispose();
    }
  }
}
