// What the runtime tests ask of the protocol-buffers runtime: each method gives a text the test
// compares ("ok ..." with what was read, or "TYPE: MESSAGE" of the failure).
using System;
using System.Collections.Generic;
using System.IO;
using Protobuf;

namespace HotFixDomain {
  public class HFHotFixMgr {
    public void Start() {}
  }
}

namespace Runtimes {
  // A stream that hands out at most one byte a read, so every refill path runs.
  sealed class TrickleStream : Stream {
    readonly Stream inner;
    public TrickleStream(Stream inner) { this.inner = inner; }
    public override int Read(byte[] buffer, int offset, int count) { return inner.Read(buffer, offset, Math.Min(count, 1)); }
    public override bool CanRead { get { return true; } }
    public override bool CanSeek { get { return false; } }
    public override bool CanWrite { get { return false; } }
    public override long Length { get { throw new NotSupportedException(); } }
    public override long Position { get { throw new NotSupportedException(); } set { throw new NotSupportedException(); } }
    public override void Flush() {}
    public override long Seek(long offset, SeekOrigin origin) { throw new NotSupportedException(); }
    public override void SetLength(long value) { throw new NotSupportedException(); }
    public override void Write(byte[] buffer, int offset, int count) { throw new NotSupportedException(); }
  }

  public static class Probe {
    static string Failure(Exception e) { return e.GetType().FullName + ": " + e.Message; }

    // A message with every field at an edge of its range.
    public static Workout Full() {
      var w = new Workout {
        Id = int.MinValue, Name = "boxer \u00e9\u62f3\0\ud83e\udd4a", Score = double.Epsilon, Speed = float.MaxValue, Delta = int.MinValue,
        Offset = long.MinValue, Checksum = uint.MaxValue, Stamp = ulong.MaxValue, Done = true, Blob = new byte[] { 0, 255, 128 },
        Big = ulong.MaxValue, Shift = -1, Best = new Round { Number = 3, Millis = -5 },
      };
      w.Punches.AddRange(new[] { 0, -1, 1, int.MaxValue, int.MinValue, 300 });
      w.Tags.AddRange(new[] { "", "jab", "\u0000" });
      for (int i = 1; i <= 3; ++i) w.Rounds.Add(new Round { Number = i, Millis = i * 180000L });
      return w;
    }

    // The full message through an array, a stream trickling one byte a read, and a
    // length-prefixed pair on one stream (what follows each stays unread): the texts of all
    // four reads, which must equal the written one.
    public static string RoundTrip() {
      try {
        Workout w = Full();
        byte[] bytes = w.ToByteArray();
        if (bytes.Length != w.CalculateSize()) return "size " + bytes.Length + " but CalculateSize " + w.CalculateSize();
        string written = w.ToString();
        var reads = new List<string>();
        reads.Add(Workout.Parser.ParseFrom(bytes).ToString());
        var stream = new MemoryStream();
        w.WriteTo(stream);
        reads.Add(Workout.Parser.ParseFrom(new TrickleStream(new MemoryStream(stream.ToArray()))).ToString());
        var pair = new MemoryStream();
        w.WriteDelimitedTo(pair);
        new Round { Number = 9 }.WriteDelimitedTo(pair);
        pair.WriteByte(0x7f);
        var back = new TrickleStream(new MemoryStream(pair.ToArray()));
        reads.Add(Workout.Parser.ParseDelimitedFrom(back).ToString());
        Round second = Round.Parser.ParseDelimitedFrom(back);
        int after = back.ReadByte();
        foreach (string read in reads)
          if (read != written) return "read back as\n" + read + "\nwritten\n" + written;
        return "ok " + bytes.Length + " bytes, then round " + second.Number + ", then byte " + after + ": " + written;
      } catch (Exception e) {
        return Failure(e);
      }
    }

    // Field 1 of one kind with one value, as hex.
    public static string Encode(string kind, string value) {
      try {
        var output = new MemoryStream();
        var o = new CodedOutputStream(output, true);
        switch (kind) {
          case "int32": o.WriteTag(1, WireType.Varint); o.WriteInt32(int.Parse(value)); break;
          case "int64": o.WriteTag(1, WireType.Varint); o.WriteInt64(long.Parse(value)); break;
          case "uint64": o.WriteTag(1, WireType.Varint); o.WriteUInt64(ulong.Parse(value)); break;
          case "sint32": o.WriteTag(1, WireType.Varint); o.WriteSInt32(int.Parse(value)); break;
          case "sint64": o.WriteTag(1, WireType.Varint); o.WriteSInt64(long.Parse(value)); break;
          case "bool": o.WriteTag(1, WireType.Varint); o.WriteBool(bool.Parse(value)); break;
          case "fixed32": o.WriteTag(1, WireType.Fixed32); o.WriteFixed32(uint.Parse(value)); break;
          case "sfixed32": o.WriteTag(1, WireType.Fixed32); o.WriteSFixed32(int.Parse(value)); break;
          case "fixed64": o.WriteTag(1, WireType.Fixed64); o.WriteFixed64(ulong.Parse(value)); break;
          case "float": o.WriteTag(1, WireType.Fixed32); o.WriteFloat(float.Parse(value, System.Globalization.CultureInfo.InvariantCulture)); break;
          case "double": o.WriteTag(1, WireType.Fixed64); o.WriteDouble(double.Parse(value, System.Globalization.CultureInfo.InvariantCulture)); break;
          case "string": o.WriteTag(1, WireType.LengthDelimited); o.WriteString(value.Replace("\\0", "\0")); break;
          case "bytes": o.WriteTag(1, WireType.LengthDelimited); o.WriteBytes(Hex.Bytes(value)); break;
          case "packed": {
            var field = new RepeatedField<int>();
            foreach (string v in value.Split(',')) field.Add(int.Parse(v));
            field.WriteTo(o, FieldCodec.ForInt32(WireFormat.MakeTag(1, WireType.LengthDelimited)));
            break;
          }
          case "message": new Node { Child = new Node() }.WriteTo(o); break;
          default: return "no kind " + kind;
        }
        o.Flush();
        return Hex.Of(output.ToArray());
      } catch (Exception e) {
        return Failure(e);
      }
    }

    // Reads a Workout from the bytes, from an array or from a stream.
    public static string Parse(string hex, bool fromStream) {
      try {
        byte[] bytes = Hex.Bytes(hex);
        Workout w = fromStream ? Workout.Parser.ParseFrom(new TrickleStream(new MemoryStream(bytes))) : Workout.Parser.ParseFrom(bytes);
        return "ok " + w;
      } catch (Exception e) {
        return Failure(e);
      }
    }

    // Reads `count` damaged copies of the full message (bytes changed, cut, or put in), each
    // from an array and from a trickling stream, with a fixed seed; the kinds of result, each
    // with how often it came ("ok" or an exception type), and the first case of a kind other
    // than a malformed-input failure.
    public static string Damaged(int seed, int count) {
      var random = new Random(seed);
      byte[] good = Full().ToByteArray();
      var kinds = new SortedDictionary<string, int>();
      string odd = "";
      for (int i = 0; i < count; ++i) {
        var bytes = new List<byte>(good);
        int edits = 1 + random.Next(4);
        for (int e = 0; e < edits; ++e) {
          int at = random.Next(bytes.Count + 1);
          switch (random.Next(3)) {
            case 0: if (at < bytes.Count) bytes[at] = (byte)random.Next(256); break;
            case 1: bytes.RemoveRange(at, bytes.Count - at); break;
            default: bytes.Insert(at, (byte)random.Next(256)); break;
          }
        }
        byte[] damaged = bytes.ToArray();
        for (int source = 0; source < 2; ++source) {
          string kind;
          try {
            if (source == 0) {
              Workout.Parser.ParseFrom(damaged);
            } else {
              Workout.Parser.ParseFrom(new TrickleStream(new MemoryStream(damaged)));
            }
            kind = "ok";
          } catch (Exception ex) {
            kind = ex.GetType().FullName;
            if (!(ex is InvalidProtocolBufferException) && odd.Length == 0) odd = " first odd: " + Hex.Of(damaged) + " " + Failure(ex);
          }
          int n;
          kinds.TryGetValue(kind, out n);
          kinds[kind] = n + 1;
        }
      }
      var parts = new List<string>();
      foreach (var k in kinds) parts.Add(k.Key + " " + k.Value);
      return string.Join(", ", parts) + odd;
    }

    // Reads a chain of nodes; "ok DEPTH".
    public static string ParseNodes(string hex) {
      try {
        return "ok " + Node.Parser.ParseFrom(Hex.Bytes(hex)).Depth;
      } catch (Exception e) {
        return Failure(e);
      }
    }

    // Writes that the runtime refuses.
    public static string Refused(string what) {
      try {
        switch (what) {
          case "small array": new Workout { Name = "too long" }.WriteTo(new CodedOutputStream(new byte[3])); break;
          case "lone surrogate": new Workout { Name = "a\ud800b" }.ToByteArray(); break;
          case "null element": new RepeatedField<string>().Add(null); break;
          case "field number 0": WireFormat.MakeTag(0, WireType.Varint); break;
          case "over-writing message": {
            var o = new CodedOutputStream(new MemoryStream());
            o.WriteMessage(new MessageAdaptor(new OverWriting { Id = 1 }));
            break;
          }
          case "packed tag for strings": FieldCodec.ForString(WireFormat.MakeTag(1, WireType.Varint)); break;
          default: return "no case " + what;
        }
        return "not refused";
      } catch (Exception e) {
        return Failure(e);
      }
    }

    // Adapted messages: a look-alike written and read through the adaptor, a squad of them in
    // a repeated field, the list and action over the adaptor; the texts they read back as.
    public static string Adapted() {
      try {
        var loose = new LooseWorkout { Id = 42, Name = "left hook" };
        byte[] bytes = new MessageAdaptor(loose).ToByteArray();
        Workout asWorkout = Workout.Parser.ParseFrom(bytes);
        MessageAdaptor back = Squad.MemberParser.ParseFrom(bytes);
        var squad = new Squad();
        squad.Members.Add(new MessageAdaptor(new LooseWorkout { Id = 1, Name = "a" }));
        squad.Members.Add(new MessageAdaptor(new LooseWorkout { Id = 2, Name = "b" }));
        Squad squadBack = new MessageParser<Squad>(() => new Squad()).ParseFrom(squad.ToByteArray());
        var list = new List<MessageAdaptor>(squadBack.Members);
        var seen = new List<string>();
        Action<MessageAdaptor> visit = m => seen.Add(m.Instance.ToString());
        list.ForEach(visit);
        return Hex.Of(bytes) + "|" + asWorkout.Id + " " + asWorkout.Name + "|" + back.Instance + " after " + ((LooseWorkout)back.Instance).Merges + " merge|" +
               string.Join(",", seen);
      } catch (Exception e) {
        return Failure(e);
      }
    }

    // One adaptor over one look-alike, its size and its bytes asked `times` times each.
    public static int AdaptedCalls(int times) {
      var adaptor = new MessageAdaptor(new LooseWorkout { Id = 5, Name = "cross" });
      int total = 0;
      for (int i = 0; i < times; ++i) total += adaptor.CalculateSize() + adaptor.ToByteArray().Length;
      return total;
    }

    // Failures through the adaptor: a look-alike without CalculateSize, and malformed input
    // met inside the scripted MergeFrom (its exception type kept).
    public static string AdaptedFailure(string what) {
      try {
        switch (what) {
          case "no CalculateSize": new MessageAdaptor(new SizeLess()).CalculateSize(); break;
          case "truncated": Squad.MemberParser.ParseFrom(Hex.Bytes("1205ab")); break;
          case "null instance": new MessageAdaptor(null); break;
          case "another thread": {
            Exception met = null;
            var other = new System.Threading.Thread(() => {
              try {
                new MessageAdaptor(new LooseWorkout()).CalculateSize();
              } catch (Exception e) {
                met = e;
              }
            });
            other.Start();
            if (!other.Join(10000)) return "the thread did not end";
            if (met != null) throw met;
            break;
          }
          default: return "no case " + what;
        }
        return "not refused";
      } catch (Exception e) {
        return Failure(e);
      }
    }

    // For the native adaptor test: the streams the host's adaptor is handed, and what was
    // written to the last output.
    static MemoryStream lastOutput;
    public static CodedOutputStream NewOutput() {
      lastOutput = new MemoryStream();
      return new CodedOutputStream(lastOutput, true);
    }
    public static string Written(CodedOutputStream output) {
      output.Flush();
      return Hex.Of(lastOutput.ToArray());
    }
    public static CodedInputStream NewInput(string hex) { return new CodedInputStream(Hex.Bytes(hex)); }
    public static LooseWorkout NewLoose(int id, string name) { return new LooseWorkout { Id = id, Name = name }; }
  }
}
