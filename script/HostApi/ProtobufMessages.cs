// The game layer's protocol-buffers runtime: the wire format, the message interface the layer's
// message types implement, their parsers, and the failures of reading and writing. The coded
// streams are in ProtobufCodedInputStream.cs and ProtobufCodedOutputStream.cs, repeated fields
// and their codecs in ProtobufRepeatedField.cs. A small runtime of the host's own: no packaged
// one exists for this platform. Pure managed code; an instance is used by one thread at a time.
using System;
using System.IO;

namespace Protobuf {
  public enum WireType : uint {
    Varint = 0,
    Fixed64 = 1,
    LengthDelimited = 2,
    StartGroup = 3,
    EndGroup = 4,
    Fixed32 = 5,
  }

  public static class WireFormat {
    public const int MaxFieldNumber = (1 << 29) - 1;

    public static uint MakeTag(int fieldNumber, WireType wireType) {
      if (fieldNumber < 1 || fieldNumber > MaxFieldNumber) throw new ArgumentOutOfRangeException("fieldNumber", "a field number is 1 to " + MaxFieldNumber + ", not " + fieldNumber);
      return (uint)fieldNumber << 3 | (uint)wireType;
    }

    public static WireType GetTagWireType(uint tag) { return (WireType)(tag & 7); }
    public static int GetTagFieldNumber(uint tag) { return (int)(tag >> 3); }
  }

  // A message: reads its fields from a coded input stream (merging into what it holds), writes
  // them to a coded output stream, and tells how many bytes that takes.
  public interface IMessage {
    void MergeFrom(CodedInputStream input);
    void WriteTo(CodedOutputStream output);
    int CalculateSize();
  }

  // Input that is not a well-formed message, or one beyond the reader's limits.
  public sealed class InvalidProtocolBufferException : IOException {
    internal InvalidProtocolBufferException(string message) : base(message) {}
    internal InvalidProtocolBufferException(string message, Exception inner) : base(message, inner) {}

    internal static InvalidProtocolBufferException Truncated() {
      return new InvalidProtocolBufferException("the input ended in the middle of a field, or a length is larger than what is left of it");
    }
  }

  static class ArrayRange {
    // `length` bytes from `offset` lie within `array`.
    internal static void Check(byte[] array, int offset, int length, string parameter) {
      if (array == null) throw new ArgumentNullException(parameter);
      if (offset < 0 || length < 0 || offset > array.Length - length)
        throw new ArgumentOutOfRangeException("offset", "bytes " + offset + " to " + ((long)offset + length) + " are not within an array of " + array.Length);
    }
  }

  // A coded output stream over an array that the message does not fit.
  public sealed class OutOfSpaceException : IOException {
    internal OutOfSpaceException(int needed, int left) : base("the output array has " + left + " bytes left; " + needed + " more are needed") {}
  }

  // Parses messages of one type, each into a new instance from the factory.
  public abstract class MessageParser {
    internal abstract IMessage CreateTemplateMessage();

    // Reads a whole message from `data`.
    public IMessage ParseFrom(byte[] data) {
      IMessage message = CreateTemplateMessage();
      message.MergeFrom(data);
      return message;
    }
  }

  public sealed class MessageParser<T> : MessageParser where T : IMessage {
    readonly Func<T> factory;

    public MessageParser(Func<T> factory) {
      if (factory == null) throw new ArgumentNullException("factory");
      this.factory = factory;
    }

    internal override IMessage CreateTemplateMessage() { return CreateTemplate(); }

    public T CreateTemplate() {
      T message = factory();
      if (message == null) throw new InvalidOperationException("the parser's factory made no message");
      return message;
    }

    public new T ParseFrom(byte[] data) {
      if (data == null) throw new ArgumentNullException("data");
      return ParseFrom(data, 0, data.Length);
    }

    public T ParseFrom(byte[] data, int offset, int length) {
      T message = CreateTemplate();
      message.MergeFrom(data, offset, length);
      return message;
    }

    // Reads a message that takes the rest of the stream.
    public T ParseFrom(Stream input) {
      T message = CreateTemplate();
      message.MergeFrom(input);
      return message;
    }

    // Reads a message from a coded input stream up to its end or current limit.
    public T ParseFrom(CodedInputStream input) {
      T message = CreateTemplate();
      MessageExtensions.MergeWhole(message, input);
      return message;
    }

    // Reads one length-prefixed message and nothing after it.
    public T ParseDelimitedFrom(Stream input) {
      T message = CreateTemplate();
      message.MergeDelimitedFrom(input);
      return message;
    }
  }

  public static class MessageExtensions {
    public static byte[] ToByteArray(this IMessage message) {
      if (message == null) throw new ArgumentNullException("message");
      byte[] result = new byte[message.CalculateSize()];
      CodedOutputStream output = new CodedOutputStream(result);
      message.WriteTo(output);
      output.CheckNoSpaceLeft();
      return result;
    }

    public static void WriteTo(this IMessage message, Stream output) {
      if (message == null) throw new ArgumentNullException("message");
      if (output == null) throw new ArgumentNullException("output");
      CodedOutputStream coded = new CodedOutputStream(output, true);
      message.WriteTo(coded);
      coded.Flush();
    }

    // The message's size as a varint, then the message.
    public static void WriteDelimitedTo(this IMessage message, Stream output) {
      if (message == null) throw new ArgumentNullException("message");
      if (output == null) throw new ArgumentNullException("output");
      CodedOutputStream coded = new CodedOutputStream(output, true);
      coded.WriteMessage(message);
      coded.Flush();
    }

    public static void MergeFrom(this IMessage message, byte[] data) {
      if (data == null) throw new ArgumentNullException("data");
      message.MergeFrom(data, 0, data.Length);
    }

    public static void MergeFrom(this IMessage message, byte[] data, int offset, int length) {
      if (message == null) throw new ArgumentNullException("message");
      MergeWhole(message, new CodedInputStream(data, offset, length));
    }

    public static void MergeFrom(this IMessage message, Stream input) {
      if (message == null) throw new ArgumentNullException("message");
      MergeWhole(message, new CodedInputStream(input, true));
    }

    public static void MergeDelimitedFrom(this IMessage message, Stream input) {
      if (message == null) throw new ArgumentNullException("message");
      if (input == null) throw new ArgumentNullException("input");
      // The length is read byte by byte, so the stream keeps what follows the message.
      ulong length = 0;
      for (int shift = 0;; shift += 7) {
        if (shift >= 35) throw new InvalidProtocolBufferException("the length before the message is not a 32-bit varint");
        int b = input.ReadByte();
        if (b < 0) throw InvalidProtocolBufferException.Truncated();
        length |= (ulong)(b & 0x7f) << shift;
        if (b < 0x80) break;
      }
      if (length > CodedInputStream.DefaultSizeLimit)
        throw new InvalidProtocolBufferException("a message of " + length + " bytes is beyond the size limit of " + CodedInputStream.DefaultSizeLimit);
      CodedInputStream coded = new CodedInputStream(input, true);
      coded.PushLimit((int)length);
      // A coded stream never reads past its limit, so what follows stays in the stream.
      MergeWhole(message, coded);
    }

    // Reads the message up to the end of `input` (or its limit); a message that stops before
    // (at an end-group tag of no group) is malformed input.
    internal static void MergeWhole(IMessage message, CodedInputStream input) {
      message.MergeFrom(input);
      if (!input.IsAtEnd) throw new InvalidProtocolBufferException("the message stopped before the end of its input (an end-group tag outside a group?)");
    }
  }
}
