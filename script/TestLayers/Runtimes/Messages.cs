// Messages written the way the layer writes its own: one implementing the runtime's IMessage
// with a field of every kind, a recursive node, and look-alikes that only have the three
// methods (driven through the message adaptor), one of them without CalculateSize and one
// that writes more than its size says.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using Protobuf;

namespace Runtimes {
  public sealed class Round : IMessage {
    public static readonly MessageParser<Round> Parser = new MessageParser<Round>(() => new Round());
    public int Number;
    public long Millis;

    public void MergeFrom(CodedInputStream input) {
      uint tag;
      while ((tag = input.ReadTag()) != 0) {
        switch (tag) {
          case 8: Number = input.ReadInt32(); break;
          case 16: Millis = input.ReadInt64(); break;
          default: input.SkipLastField(); break;
        }
      }
    }

    public void WriteTo(CodedOutputStream output) {
      if (Number != 0) { output.WriteTag(1, WireType.Varint); output.WriteInt32(Number); }
      if (Millis != 0) { output.WriteTag(2, WireType.Varint); output.WriteInt64(Millis); }
    }

    public int CalculateSize() {
      int size = 0;
      if (Number != 0) size += 1 + CodedOutputStream.ComputeInt32Size(Number);
      if (Millis != 0) size += 1 + CodedOutputStream.ComputeInt64Size(Millis);
      return size;
    }

    public override string ToString() { return "(" + Number + " " + Millis + ")"; }
  }

  public sealed class Workout : IMessage {
    public static readonly MessageParser<Workout> Parser = new MessageParser<Workout>(() => new Workout());
    static readonly FieldCodec<int> PunchesCodec = FieldCodec.ForInt32(90);    // field 11, packed
    static readonly FieldCodec<string> TagsCodec = FieldCodec.ForString(98);   // field 12
    static readonly FieldCodec<Round> RoundsCodec = FieldCodec.ForMessage(106, Round.Parser);  // field 13

    public int Id;
    public string Name = "";
    public double Score;
    public float Speed;
    public int Delta;
    public long Offset;
    public uint Checksum;
    public ulong Stamp;
    public bool Done;
    public byte[] Blob = new byte[0];
    public readonly RepeatedField<int> Punches = new RepeatedField<int>();
    public readonly RepeatedField<string> Tags = new RepeatedField<string>();
    public readonly RepeatedField<Round> Rounds = new RepeatedField<Round>();
    public ulong Big;
    public long Shift;
    public Round Best;

    public void MergeFrom(CodedInputStream input) {
      uint tag;
      while ((tag = input.ReadTag()) != 0) {
        switch (tag) {
          case 8: Id = input.ReadInt32(); break;
          case 18: Name = input.ReadString(); break;
          case 25: Score = input.ReadDouble(); break;
          case 37: Speed = input.ReadFloat(); break;
          case 40: Delta = input.ReadSInt32(); break;
          case 48: Offset = input.ReadSInt64(); break;
          case 61: Checksum = input.ReadFixed32(); break;
          case 65: Stamp = input.ReadFixed64(); break;
          case 72: Done = input.ReadBool(); break;
          case 82: Blob = input.ReadBytes(); break;
          case 88:
          case 90: Punches.AddEntriesFrom(input, PunchesCodec); break;
          case 98: Tags.AddEntriesFrom(input, TagsCodec); break;
          case 106: Rounds.AddEntriesFrom(input, RoundsCodec); break;
          case 112: Big = input.ReadUInt64(); break;
          case 121: Shift = input.ReadSFixed64(); break;
          case 130:
            if (Best == null) Best = new Round();
            input.ReadMessage(Best);
            break;
          default: input.SkipLastField(); break;
        }
      }
    }

    public void WriteTo(CodedOutputStream output) {
      if (Id != 0) { output.WriteTag(1, WireType.Varint); output.WriteInt32(Id); }
      if (Name.Length != 0) { output.WriteTag(2, WireType.LengthDelimited); output.WriteString(Name); }
      if (Score != 0) { output.WriteTag(3, WireType.Fixed64); output.WriteDouble(Score); }
      if (Speed != 0) { output.WriteTag(4, WireType.Fixed32); output.WriteFloat(Speed); }
      if (Delta != 0) { output.WriteTag(5, WireType.Varint); output.WriteSInt32(Delta); }
      if (Offset != 0) { output.WriteTag(6, WireType.Varint); output.WriteSInt64(Offset); }
      if (Checksum != 0) { output.WriteTag(7, WireType.Fixed32); output.WriteFixed32(Checksum); }
      if (Stamp != 0) { output.WriteTag(8, WireType.Fixed64); output.WriteFixed64(Stamp); }
      if (Done) { output.WriteTag(9, WireType.Varint); output.WriteBool(Done); }
      if (Blob.Length != 0) { output.WriteTag(10, WireType.LengthDelimited); output.WriteBytes(Blob); }
      Punches.WriteTo(output, PunchesCodec);
      Tags.WriteTo(output, TagsCodec);
      Rounds.WriteTo(output, RoundsCodec);
      if (Big != 0) { output.WriteTag(14, WireType.Varint); output.WriteUInt64(Big); }
      if (Shift != 0) { output.WriteTag(15, WireType.Fixed64); output.WriteSFixed64(Shift); }
      if (Best != null) { output.WriteTag(16, WireType.LengthDelimited); output.WriteMessage(Best); }
    }

    public int CalculateSize() {
      int size = 0;
      if (Id != 0) size += 1 + CodedOutputStream.ComputeInt32Size(Id);
      if (Name.Length != 0) size += 1 + CodedOutputStream.ComputeStringSize(Name);
      if (Score != 0) size += 1 + 8;
      if (Speed != 0) size += 1 + 4;
      if (Delta != 0) size += 1 + CodedOutputStream.ComputeSInt32Size(Delta);
      if (Offset != 0) size += 1 + CodedOutputStream.ComputeSInt64Size(Offset);
      if (Checksum != 0) size += 1 + 4;
      if (Stamp != 0) size += 1 + 8;
      if (Done) size += 1 + 1;
      if (Blob.Length != 0) size += 1 + CodedOutputStream.ComputeBytesSize(Blob);
      size += Punches.CalculateSize(PunchesCodec);
      size += Tags.CalculateSize(TagsCodec);
      size += Rounds.CalculateSize(RoundsCodec);
      if (Big != 0) size += 1 + CodedOutputStream.ComputeUInt64Size(Big);
      if (Shift != 0) size += 1 + 8;
      if (Best != null) size += 2 + CodedOutputStream.ComputeMessageSize(Best);
      return size;
    }

    // Every field, for comparing two messages.
    public override string ToString() {
      var s = new StringBuilder();
      s.Append("id=").Append(Id).Append(" name=").Append(Escape(Name));
      s.Append(" score=").Append(Score.ToString("R", CultureInfo.InvariantCulture)).Append(" speed=").Append(Speed.ToString("R", CultureInfo.InvariantCulture));
      s.Append(" delta=").Append(Delta).Append(" offset=").Append(Offset).Append(" checksum=").Append(Checksum).Append(" stamp=").Append(Stamp);
      s.Append(" done=").Append(Done).Append(" blob=").Append(Hex.Of(Blob));
      s.Append(" punches=").Append(string.Join(",", Punches)).Append(" tags=").Append(string.Join(",", Escape(Tags)));
      s.Append(" rounds=").Append(string.Join("", Rounds)).Append(" big=").Append(Big).Append(" shift=").Append(Shift);
      s.Append(" best=").Append(Best == null ? "none" : Best.ToString());
      return s.ToString();
    }

    static IEnumerable<string> Escape(IEnumerable<string> texts) {
      foreach (string t in texts) yield return Escape(t);
    }

    static string Escape(string text) {
      var s = new StringBuilder("\"");
      foreach (char c in text) {
        if (c < 0x20 || c > 0x7e) {
          s.Append("\\u").Append(((int)c).ToString("x4"));
        } else {
          s.Append(c);
        }
      }
      return s.Append('"').ToString();
    }
  }

  // A message that holds itself: for nesting limits.
  public sealed class Node : IMessage {
    public static readonly MessageParser<Node> Parser = new MessageParser<Node>(() => new Node());
    public Node Child;

    public int Depth { get { return Child == null ? 1 : 1 + Child.Depth; } }

    public void MergeFrom(CodedInputStream input) {
      uint tag;
      while ((tag = input.ReadTag()) != 0) {
        if (tag == 10) {
          if (Child == null) Child = new Node();
          input.ReadMessage(Child);
        } else {
          input.SkipLastField();
        }
      }
    }

    public void WriteTo(CodedOutputStream output) {
      if (Child != null) { output.WriteTag(1, WireType.LengthDelimited); output.WriteMessage(Child); }
    }

    public int CalculateSize() { return Child == null ? 0 : 1 + CodedOutputStream.ComputeMessageSize(Child); }
  }

  // A message type of the layer's own that does not implement IMessage: the runtime reaches
  // it through the message adaptor. Fields 1 (int32) and 2 (string), as Workout's.
  public class LooseWorkout {
    public int Id;
    public string Name = "";
    public int Merges;

    public void MergeFrom(CodedInputStream input) {
      ++Merges;
      uint tag;
      while ((tag = input.ReadTag()) != 0) {
        switch (tag) {
          case 8: Id = input.ReadInt32(); break;
          case 18: Name = input.ReadString(); break;
          default: input.SkipLastField(); break;
        }
      }
    }

    public virtual void WriteTo(CodedOutputStream output) {
      if (Id != 0) { output.WriteTag(1, WireType.Varint); output.WriteInt32(Id); }
      if (Name.Length != 0) { output.WriteTag(2, WireType.LengthDelimited); output.WriteString(Name); }
    }

    public int CalculateSize() {
      int size = 0;
      if (Id != 0) size += 1 + CodedOutputStream.ComputeInt32Size(Id);
      if (Name.Length != 0) size += 1 + CodedOutputStream.ComputeStringSize(Name);
      return size;
    }

    public override string ToString() { return "loose " + Id + " " + Name; }
  }

  // Writes one byte more than its size says.
  public sealed class OverWriting : LooseWorkout {
    public override void WriteTo(CodedOutputStream output) {
      base.WriteTo(output);
      output.WriteRawByte(0);
    }
  }

  public sealed class SizeLess {
    public void MergeFrom(CodedInputStream input) {}
    public void WriteTo(CodedOutputStream output) {}
  }

  // A container of adapted messages: field 1 repeated, field 2 one.
  public sealed class Squad : IMessage {
    public static readonly MessageParser<MessageAdaptor> MemberParser = MessageAdaptor.ParserOver(() => new LooseWorkout());
    static readonly FieldCodec<MessageAdaptor> MembersCodec = FieldCodec.ForMessage(10, MemberParser);
    public readonly RepeatedField<MessageAdaptor> Members = new RepeatedField<MessageAdaptor>();

    public void MergeFrom(CodedInputStream input) {
      uint tag;
      while ((tag = input.ReadTag()) != 0) {
        if (tag == 10) {
          Members.AddEntriesFrom(input, MembersCodec);
        } else {
          input.SkipLastField();
        }
      }
    }

    public void WriteTo(CodedOutputStream output) { Members.WriteTo(output, MembersCodec); }
    public int CalculateSize() { return Members.CalculateSize(MembersCodec); }
  }

  public static class Hex {
    public static string Of(byte[] bytes) {
      var s = new StringBuilder();
      foreach (byte b in bytes) s.Append(b.ToString("x2"));
      return s.ToString();
    }

    public static byte[] Bytes(string hex) {
      var bytes = new byte[hex.Length / 2];
      for (int i = 0; i < bytes.Length; ++i) bytes[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
      return bytes;
    }
  }
}
