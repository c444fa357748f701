// Writes the protocol-buffers wire format into an array (which must be large enough: a write
// past its end throws OutOfSpaceException and writes nothing of that value) or into a stream
// through a buffer (Flush, or Dispose, hands the rest to the stream). The Compute*Size
// functions give what each write takes, for a message's CalculateSize.
using System;
using System.IO;
using System.Text;

namespace Protobuf {
  public sealed class CodedOutputStream : IDisposable {
    const int StreamBufferSize = 4096;
    static readonly Encoding Utf8 = new UTF8Encoding(false, true);

    readonly Stream output;
    readonly bool leaveOpen;
    readonly byte[] buffer;
    readonly int start;
    int position;
    readonly int limit;
    long flushed;

    public CodedOutputStream(byte[] flatArray) : this(flatArray, 0, flatArray == null ? 0 : flatArray.Length) {}

    public CodedOutputStream(byte[] flatArray, int offset, int length) {
      ArrayRange.Check(flatArray, offset, length, "flatArray");
      buffer = flatArray;
      start = position = offset;
      limit = offset + length;
    }

    public CodedOutputStream(Stream output) : this(output, false) {}

    public CodedOutputStream(Stream output, bool leaveOpen) {
      if (output == null) throw new ArgumentNullException("output");
      this.output = output;
      this.leaveOpen = leaveOpen;
      buffer = new byte[StreamBufferSize];
      limit = buffer.Length;
    }

    // Bytes written so far (handed to the stream or still buffered).
    public long Position { get { return flushed + position - start; } }

    // What is left of the array.
    public int SpaceLeft {
      get {
        if (output != null) throw new InvalidOperationException("a coded output stream over a stream has no fixed space");
        return limit - position;
      }
    }

    // A message written into an array of its computed size fills it exactly.
    public void CheckNoSpaceLeft() {
      if (SpaceLeft != 0) throw new InvalidOperationException("the message wrote " + (position - start) + " bytes, " + SpaceLeft + " fewer than its size");
    }

    public void WriteTag(int fieldNumber, WireType type) { WriteRawVarint32(WireFormat.MakeTag(fieldNumber, type)); }
    public void WriteTag(uint tag) { WriteRawVarint32(tag); }

    public void WriteDouble(double value) { WriteRawLittleEndian64((ulong)BitConverter.DoubleToInt64Bits(value)); }
    public void WriteFloat(float value) { WriteRawLittleEndian32(BitConverter.ToUInt32(BitConverter.GetBytes(value), 0)); }
    public void WriteUInt64(ulong value) { WriteRawVarint64(value); }
    public void WriteInt64(long value) { WriteRawVarint64((ulong)value); }
    // A negative value takes ten bytes, as a 64-bit one does.
    public void WriteInt32(int value) {
      if (value >= 0) {
        WriteRawVarint32((uint)value);
      } else {
        WriteRawVarint64((ulong)(long)value);
      }
    }
    public void WriteFixed64(ulong value) { WriteRawLittleEndian64(value); }
    public void WriteFixed32(uint value) { WriteRawLittleEndian32(value); }
    public void WriteBool(bool value) { WriteRawByte(value ? (byte)1 : (byte)0); }
    public void WriteUInt32(uint value) { WriteRawVarint32(value); }
    public void WriteEnum(int value) { WriteInt32(value); }
    public void WriteSFixed32(int value) { WriteRawLittleEndian32((uint)value); }
    public void WriteSFixed64(long value) { WriteRawLittleEndian64((ulong)value); }
    public void WriteSInt32(int value) { WriteRawVarint32(EncodeZigZag32(value)); }
    public void WriteSInt64(long value) { WriteRawVarint64(EncodeZigZag64(value)); }
    public void WriteLength(int length) {
      if (length < 0) throw new ArgumentOutOfRangeException("length", "a length is not negative: " + length);
      WriteRawVarint32((uint)length);
    }

    // A text as UTF-8; a text with a lone surrogate has no UTF-8 form and is refused.
    public void WriteString(string value) {
      if (value == null) throw new ArgumentNullException("value");
      byte[] bytes = Utf8Bytes(value);
      WriteLength(bytes.Length);
      WriteRawBytes(bytes, 0, bytes.Length);
    }

    public void WriteBytes(byte[] value) {
      if (value == null) throw new ArgumentNullException("value");
      WriteLength(value.Length);
      WriteRawBytes(value, 0, value.Length);
    }

    // The message's size, then the message; a message that writes another number of bytes
    // than its CalculateSize said would corrupt everything after it, and is refused.
    public void WriteMessage(IMessage value) {
      if (value == null) throw new ArgumentNullException("value");
      int size = value.CalculateSize();
      WriteLength(size);
      long before = Position;
      value.WriteTo(this);
      long written = Position - before;
      if (written != size)
        throw new InvalidOperationException("the message " + value.GetType().FullName + " wrote " + written + " bytes but its CalculateSize said " + size);
    }

    public void WriteRawVarint32(uint value) { WriteRawVarint64(value); }

    public void WriteRawVarint64(ulong value) {
      int size = ComputeRawVarint64Size(value);
      Ensure(size);
      while (value >= 0x80) {
        buffer[position++] = (byte)(value | 0x80);
        value >>= 7;
      }
      buffer[position++] = (byte)value;
    }

    public void WriteRawLittleEndian32(uint value) {
      Ensure(4);
      for (int i = 0; i < 4; ++i) buffer[position++] = (byte)(value >> (8 * i));
    }

    public void WriteRawLittleEndian64(ulong value) {
      Ensure(8);
      for (int i = 0; i < 8; ++i) buffer[position++] = (byte)(value >> (8 * i));
    }

    public void WriteRawByte(byte value) {
      Ensure(1);
      buffer[position++] = value;
    }

    public void WriteRawBytes(byte[] value, int offset, int length) {
      ArrayRange.Check(value, offset, length, "value");
      if (output != null && length > limit - position) {
        Flush();
        if (length > buffer.Length) {
          output.Write(value, offset, length);
          flushed += length;
          return;
        }
      }
      Ensure(length);
      Buffer.BlockCopy(value, offset, buffer, position, length);
      position += length;
    }

    // Room for `size` more bytes: a stream's buffer is handed on first; an array has it or not.
    void Ensure(int size) {
      if (limit - position >= size) return;
      if (output == null) throw new OutOfSpaceException(size, limit - position);
      Flush();
    }

    public void Flush() {
      if (output == null || position == 0) return;
      output.Write(buffer, 0, position);
      flushed += position;
      position = 0;
    }

    public void Dispose() {
      Flush();
      if (output != null && !leaveOpen) output.Dispose();
    }

    static byte[] Utf8Bytes(string value) {
      try {
        return Utf8.GetBytes(value);
      } catch (EncoderFallbackException e) {
        throw new ArgumentException("the text has no UTF-8 form (a lone surrogate at " + e.Index + ")", "value", e);
      }
    }

    public static uint EncodeZigZag32(int n) { return (uint)((n << 1) ^ (n >> 31)); }
    public static ulong EncodeZigZag64(long n) { return (ulong)((n << 1) ^ (n >> 63)); }

    public static int ComputeRawVarint32Size(uint value) { return ComputeRawVarint64Size(value); }
    public static int ComputeRawVarint64Size(ulong value) {
      int size = 1;
      while (value >= 0x80) {
        value >>= 7;
        ++size;
      }
      return size;
    }
    public static int ComputeTagSize(int fieldNumber) { return ComputeRawVarint32Size(WireFormat.MakeTag(fieldNumber, WireType.Varint)); }
    public static int ComputeDoubleSize(double value) { return 8; }
    public static int ComputeFloatSize(float value) { return 4; }
    public static int ComputeUInt64Size(ulong value) { return ComputeRawVarint64Size(value); }
    public static int ComputeInt64Size(long value) { return ComputeRawVarint64Size((ulong)value); }
    public static int ComputeInt32Size(int value) { return value >= 0 ? ComputeRawVarint32Size((uint)value) : 10; }
    public static int ComputeFixed64Size(ulong value) { return 8; }
    public static int ComputeFixed32Size(uint value) { return 4; }
    public static int ComputeBoolSize(bool value) { return 1; }
    public static int ComputeUInt32Size(uint value) { return ComputeRawVarint32Size(value); }
    public static int ComputeEnumSize(int value) { return ComputeInt32Size(value); }
    public static int ComputeSFixed32Size(int value) { return 4; }
    public static int ComputeSFixed64Size(long value) { return 8; }
    public static int ComputeSInt32Size(int value) { return ComputeRawVarint32Size(EncodeZigZag32(value)); }
    public static int ComputeSInt64Size(long value) { return ComputeRawVarint64Size(EncodeZigZag64(value)); }
    public static int ComputeLengthSize(int length) { return ComputeRawVarint32Size((uint)length); }
    public static int ComputeStringSize(string value) {
      if (value == null) throw new ArgumentNullException("value");
      int length = Utf8ByteCount(value);
      return ComputeLengthSize(length) + length;
    }
    public static int ComputeBytesSize(byte[] value) {
      if (value == null) throw new ArgumentNullException("value");
      return ComputeLengthSize(value.Length) + value.Length;
    }
    public static int ComputeMessageSize(IMessage value) {
      if (value == null) throw new ArgumentNullException("value");
      int size = value.CalculateSize();
      return ComputeLengthSize(size) + size;
    }

    static int Utf8ByteCount(string value) {
      try {
        return Utf8.GetByteCount(value);
      } catch (EncoderFallbackException e) {
        throw new ArgumentException("the text has no UTF-8 form (a lone surrogate at " + e.Index + ")", "value", e);
      }
    }
  }
}
