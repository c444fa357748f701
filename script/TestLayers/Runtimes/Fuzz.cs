// Random and damaged byte strings read through the protocol-buffers runtime, each from an
// array, from a stream trickling one byte a read and field by field with every field skipped:
// each read ends as a message or as the runtime's InvalidProtocolBufferException, and none
// allocates more than a budget proportional to the bytes it was given, however large the
// lengths inside claim to be.
using System;
using System.Collections.Generic;
using System.IO;
using Protobuf;

namespace Runtimes {
  public static class Fuzz {
    // Varints that claim far more than any case holds: 2^31 - 1, 2^32 - 1, 2^30, 2^27 - 2.
    static readonly byte[][] HugeLengths = {
      new byte[] { 0xff, 0xff, 0xff, 0xff, 0x07 }, new byte[] { 0xff, 0xff, 0xff, 0xff, 0x0f },
      new byte[] { 0x80, 0x80, 0x80, 0x80, 0x04 }, new byte[] { 0xfe, 0xff, 0xff, 0x3f },
    };
    // Tags of length-delimited fields of the messages read: a text, bytes, packed numbers, a
    // message, a repeated message, a repeated adapted message.
    static readonly byte[] LengthTags = { 0x12, 0x52, 0x62, 0x6a, 0x72, 0x0a };

    static byte[] Case(Random random, byte[] good) {
      if (random.Next(3) == 0) {
        var noise = new byte[random.Next(64)];
        random.NextBytes(noise);
        return noise;
      }
      var bytes = new List<byte>(good);
      int edits = 1 + random.Next(6);
      for (int e = 0; e < edits; ++e) {
        int at = random.Next(bytes.Count + 1);
        switch (random.Next(6)) {
          case 0: if (at < bytes.Count) bytes[at] = (byte)random.Next(256); break;
          case 1: if (at < bytes.Count) bytes[at] ^= (byte)(1 << random.Next(8)); break;
          case 2: bytes.RemoveRange(at, bytes.Count - at); break;
          case 3: bytes.Insert(at, (byte)random.Next(256)); break;
          case 4: {
            var put = new List<byte> { LengthTags[random.Next(LengthTags.Length)] };
            put.AddRange(HugeLengths[random.Next(HugeLengths.Length)]);
            bytes.InsertRange(at, put);
            break;
          }
          default: {
            int from = random.Next(bytes.Count + 1);
            int length = Math.Min(random.Next(16), bytes.Count - from);
            bytes.InsertRange(at, bytes.GetRange(from, length));
            break;
          }
        }
      }
      return bytes.ToArray();
    }

    static void SkipEveryField(byte[] bytes) {
      var input = new CodedInputStream(bytes);
      while (input.ReadTag() != 0) input.SkipLastField();
    }

    static readonly string[] Sources = { "array", "stream", "skip", "squad" };

    static void Read(int source, byte[] bytes) {
      switch (source) {
        case 0: Workout.Parser.ParseFrom(bytes); break;
        case 1: Workout.Parser.ParseFrom(new TrickleStream(new MemoryStream(bytes))); break;
        case 2: SkipEveryField(bytes); break;
        default: new Squad().MergeFrom(new CodedInputStream(bytes)); break;
      }
    }

    // `count` cases from `seed`: how often each kind of result came ("ok" or an exception
    // type), the most any read allocated, and the first case that failed otherwise or
    // allocated more than `budgetPerByte` bytes a byte of input (and 1 MiB), in hex.
    public static string Run(int seed, int count, int budgetPerByte) {
      var random = new Random(seed);
      byte[] good = Probe.Full().ToByteArray();
      var kinds = new SortedDictionary<string, int>();
      string odd = "";
      long most = 0;
      for (int i = 0; i < count; ++i) {
        byte[] bytes = Case(random, good);
        for (int source = 0; source < Sources.Length; ++source) {
          string kind = "ok";
          long before = GC.GetAllocatedBytesForCurrentThread();
          try {
            Read(source, bytes);
          } catch (InvalidProtocolBufferException) {
            kind = "Protobuf.InvalidProtocolBufferException";
          } catch (Exception e) {
            kind = e.GetType().FullName;
            if (odd.Length == 0) odd = " first odd: " + Sources[source] + " " + Hex.Of(bytes) + " " + e.GetType().FullName + ": " + e.Message;
          }
          long used = GC.GetAllocatedBytesForCurrentThread() - before;
          most = Math.Max(most, used);
          if (used > (1 << 20) + (long)budgetPerByte * bytes.Length && odd.Length == 0) {
            odd = " first odd: " + Sources[source] + " " + Hex.Of(bytes) + " allocated " + used + " bytes";
          }
          int n;
          kinds.TryGetValue(kind, out n);
          kinds[kind] = n + 1;
        }
      }
      var parts = new List<string>();
      foreach (var k in kinds) parts.Add(k.Key + " " + k.Value);
      return string.Join(", ", parts) + ", most allocated " + most + odd;
    }
  }
}
