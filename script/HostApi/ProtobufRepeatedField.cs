// Repeated fields and the codecs that read and write their values. A codec knows its field's
// tag and how a value crosses the wire; a repeated field of a numeric kind is written packed
// when its codec's tag says so (wire type 2), and reads either form, as the wire format asks.
using System;
using System.Collections;
using System.Collections.Generic;

namespace Protobuf {
  public sealed class FieldCodec<T> {
    readonly Func<CodedInputStream, T> reader;
    readonly Action<CodedOutputStream, T> writer;
    readonly Func<T, int> sizer;

    internal FieldCodec(uint tag, WireType valueType, Func<CodedInputStream, T> reader, Action<CodedOutputStream, T> writer, Func<T, int> sizer) {
      if (WireFormat.GetTagFieldNumber(tag) == 0) throw new ArgumentOutOfRangeException("tag", "a tag with field number 0");
      WireType tagType = WireFormat.GetTagWireType(tag);
      if (tagType != valueType && !(tagType == WireType.LengthDelimited && IsPackable(valueType)))
        throw new ArgumentException("the tag's wire type " + tagType + " does not carry values of wire type " + valueType, "tag");
      Tag = tag;
      ValueType = valueType;
      this.reader = reader;
      this.writer = writer;
      this.sizer = sizer;
    }

    public uint Tag { get; private set; }
    // How one value crosses the wire, unpacked.
    public WireType ValueType { get; private set; }
    // Values written one after another inside one length-delimited field.
    public bool Packed { get { return WireFormat.GetTagWireType(Tag) == WireType.LengthDelimited && IsPackable(ValueType); } }

    internal static bool IsPackable(WireType type) { return type == WireType.Varint || type == WireType.Fixed32 || type == WireType.Fixed64; }

    public T Read(CodedInputStream input) { return reader(input); }
    public void WriteValue(CodedOutputStream output, T value) { writer(output, value); }
    public int CalculateValueSize(T value) { return sizer(value); }

    // The value with its tag, as one unpacked field.
    public void WriteTagAndValue(CodedOutputStream output, T value) {
      output.WriteTag(WireFormat.MakeTag(WireFormat.GetTagFieldNumber(Tag), ValueType));
      writer(output, value);
    }

    public int CalculateSizeWithTag(T value) { return CodedOutputStream.ComputeTagSize(WireFormat.GetTagFieldNumber(Tag)) + sizer(value); }
  }

  public static class FieldCodec {
    public static FieldCodec<int> ForInt32(uint tag) { return new FieldCodec<int>(tag, WireType.Varint, i => i.ReadInt32(), (o, v) => o.WriteInt32(v), CodedOutputStream.ComputeInt32Size); }
    public static FieldCodec<long> ForInt64(uint tag) { return new FieldCodec<long>(tag, WireType.Varint, i => i.ReadInt64(), (o, v) => o.WriteInt64(v), CodedOutputStream.ComputeInt64Size); }
    public static FieldCodec<uint> ForUInt32(uint tag) { return new FieldCodec<uint>(tag, WireType.Varint, i => i.ReadUInt32(), (o, v) => o.WriteUInt32(v), CodedOutputStream.ComputeUInt32Size); }
    public static FieldCodec<ulong> ForUInt64(uint tag) { return new FieldCodec<ulong>(tag, WireType.Varint, i => i.ReadUInt64(), (o, v) => o.WriteUInt64(v), CodedOutputStream.ComputeUInt64Size); }
    public static FieldCodec<int> ForSInt32(uint tag) { return new FieldCodec<int>(tag, WireType.Varint, i => i.ReadSInt32(), (o, v) => o.WriteSInt32(v), CodedOutputStream.ComputeSInt32Size); }
    public static FieldCodec<long> ForSInt64(uint tag) { return new FieldCodec<long>(tag, WireType.Varint, i => i.ReadSInt64(), (o, v) => o.WriteSInt64(v), CodedOutputStream.ComputeSInt64Size); }
    public static FieldCodec<bool> ForBool(uint tag) { return new FieldCodec<bool>(tag, WireType.Varint, i => i.ReadBool(), (o, v) => o.WriteBool(v), CodedOutputStream.ComputeBoolSize); }
    public static FieldCodec<int> ForEnum(uint tag) { return new FieldCodec<int>(tag, WireType.Varint, i => i.ReadEnum(), (o, v) => o.WriteEnum(v), CodedOutputStream.ComputeEnumSize); }
    public static FieldCodec<uint> ForFixed32(uint tag) { return new FieldCodec<uint>(tag, WireType.Fixed32, i => i.ReadFixed32(), (o, v) => o.WriteFixed32(v), CodedOutputStream.ComputeFixed32Size); }
    public static FieldCodec<int> ForSFixed32(uint tag) { return new FieldCodec<int>(tag, WireType.Fixed32, i => i.ReadSFixed32(), (o, v) => o.WriteSFixed32(v), CodedOutputStream.ComputeSFixed32Size); }
    public static FieldCodec<float> ForFloat(uint tag) { return new FieldCodec<float>(tag, WireType.Fixed32, i => i.ReadFloat(), (o, v) => o.WriteFloat(v), CodedOutputStream.ComputeFloatSize); }
    public static FieldCodec<ulong> ForFixed64(uint tag) { return new FieldCodec<ulong>(tag, WireType.Fixed64, i => i.ReadFixed64(), (o, v) => o.WriteFixed64(v), CodedOutputStream.ComputeFixed64Size); }
    public static FieldCodec<long> ForSFixed64(uint tag) { return new FieldCodec<long>(tag, WireType.Fixed64, i => i.ReadSFixed64(), (o, v) => o.WriteSFixed64(v), CodedOutputStream.ComputeSFixed64Size); }
    public static FieldCodec<double> ForDouble(uint tag) { return new FieldCodec<double>(tag, WireType.Fixed64, i => i.ReadDouble(), (o, v) => o.WriteDouble(v), CodedOutputStream.ComputeDoubleSize); }
    public static FieldCodec<string> ForString(uint tag) { return new FieldCodec<string>(tag, WireType.LengthDelimited, i => i.ReadString(), (o, v) => o.WriteString(v), CodedOutputStream.ComputeStringSize); }
    public static FieldCodec<byte[]> ForBytes(uint tag) { return new FieldCodec<byte[]>(tag, WireType.LengthDelimited, i => i.ReadBytes(), (o, v) => o.WriteBytes(v), CodedOutputStream.ComputeBytesSize); }

    // Embedded messages, each read into a new one from the parser.
    public static FieldCodec<T> ForMessage<T>(uint tag, MessageParser<T> parser) where T : IMessage {
      if (parser == null) throw new ArgumentNullException("parser");
      return new FieldCodec<T>(tag, WireType.LengthDelimited, i => {
        T message = parser.CreateTemplate();
        i.ReadMessage(message);
        return message;
      }, (o, v) => o.WriteMessage(v), v => CodedOutputStream.ComputeMessageSize(v));
    }
  }

  // The values of one repeated field, in order. Null elements are refused: they have no wire form.
  public sealed class RepeatedField<T> : IList<T>, IReadOnlyList<T> {
    readonly List<T> items = new List<T>();

    public RepeatedField() {}

    public RepeatedField(IEnumerable<T> values) { AddRange(values); }

    // Reads the entries of the field whose tag was read last: one value, or the packed ones.
    public void AddEntriesFrom(CodedInputStream input, FieldCodec<T> codec) {
      if (input == null) throw new ArgumentNullException("input");
      if (codec == null) throw new ArgumentNullException("codec");
      if (WireFormat.GetTagWireType(input.LastTag) == WireType.LengthDelimited && FieldCodec<T>.IsPackable(codec.ValueType)) {
        int length = input.ReadLength();
        int oldLimit = input.PushLimit(length);
        while (!input.ReachedLimit) items.Add(codec.Read(input));
        input.PopLimit(oldLimit);
      } else {
        Add(codec.Read(input));
      }
    }

    public int CalculateSize(FieldCodec<T> codec) {
      if (codec == null) throw new ArgumentNullException("codec");
      if (items.Count == 0) return 0;
      if (codec.Packed) {
        int data = PackedDataSize(codec);
        return CodedOutputStream.ComputeTagSize(WireFormat.GetTagFieldNumber(codec.Tag)) + CodedOutputStream.ComputeLengthSize(data) + data;
      }
      int size = 0;
      foreach (T item in items) size += codec.CalculateSizeWithTag(item);
      return size;
    }

    public void WriteTo(CodedOutputStream output, FieldCodec<T> codec) {
      if (output == null) throw new ArgumentNullException("output");
      if (codec == null) throw new ArgumentNullException("codec");
      if (items.Count == 0) return;
      if (codec.Packed) {
        output.WriteTag(codec.Tag);
        output.WriteLength(PackedDataSize(codec));
        foreach (T item in items) codec.WriteValue(output, item);
        return;
      }
      foreach (T item in items) codec.WriteTagAndValue(output, item);
    }

    int PackedDataSize(FieldCodec<T> codec) {
      int size = 0;
      foreach (T item in items) size += codec.CalculateValueSize(item);
      return size;
    }

    public void AddRange(IEnumerable<T> values) {
      if (values == null) throw new ArgumentNullException("values");
      foreach (T value in values) Add(value);
    }

    public T this[int index] {
      get { return items[index]; }
      set { items[index] = NotNull(value); }
    }
    public int Count { get { return items.Count; } }
    public bool IsReadOnly { get { return false; } }
    public void Add(T item) { items.Add(NotNull(item)); }
    public void Clear() { items.Clear(); }
    public bool Contains(T item) { return items.Contains(item); }
    public void CopyTo(T[] array, int arrayIndex) { items.CopyTo(array, arrayIndex); }
    public IEnumerator<T> GetEnumerator() { return items.GetEnumerator(); }
    IEnumerator IEnumerable.GetEnumerator() { return items.GetEnumerator(); }
    public int IndexOf(T item) { return items.IndexOf(item); }
    public void Insert(int index, T item) { items.Insert(index, NotNull(item)); }
    public bool Remove(T item) { return items.Remove(item); }
    public void RemoveAt(int index) { items.RemoveAt(index); }

    static T NotNull(T item) {
      if (item == null) throw new ArgumentNullException("item", "a repeated field holds no null");
      return item;
    }
  }
}
