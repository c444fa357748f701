// The main-thread helper's hooks and the device records, bound before the rest of the
// interface; the protocol-buffers containers over the message adaptor and the JSON library's
// default settings, which the host sets when the domain initialises (neither in the table).
using System;
using System.Collections.Generic;
using Common;
using Engine;
using Newtonsoft.Json;
using Protobuf;
using Tavrel;

namespace Reach {
  public static class RowsRuntime {
    public static void Add(Table t) {
      t.Row("CoroutineHelper", "Instance", "property (get)", () => { if (CoroutineHelper.Instance == null) throw new Exception("no helper"); });
      t.Row("CoroutineHelper", "AddPreLoadFile", "property (get)", () => CoroutineHelper.AddPreLoadFile("Reach/preload.bin"));
      t.Row("CoroutineHelper", "PreLoadP", "property (get)", () => CoroutineHelper.PreLoadP(0));
      t.Row("CoroutineHelper", "ScriptToHostQueue", "property (get)", () => {
        int before = CoroutineHelper.ScriptToHostQueue.Count;
        CoroutineHelper.ScriptToHostQueue.Enqueue("reach");
        if (CoroutineHelper.ScriptToHostQueue.Count != before + 1) throw new Exception("the command was not queued");
      });
      // Reading it is the member; calling it would close the update screen before its time.
      t.Row("CoroutineHelper", "HandleAc", "property (get)", () => { if (CoroutineHelper.HandleAc == null) throw new Exception("no close action"); });

      t.Row("AndroidDeviceInfo", "MANUFACTURER", "field (get, set)", () => {
        var info = new AndroidDeviceInfo { MANUFACTURER = "maker" };
        info.MANUFACTURER = info.MANUFACTURER + "!";
      });
      t.Row("QuendaAccountInfo", "account", "field (get, set)", () => { var a = new QuendaAccountInfo(); a.account = a.account + "a"; });
      t.Row("QuendaAccountInfo", "sex", "field (get, set)", () => { var a = new QuendaAccountInfo(); a.sex = a.sex + "s"; });
      t.Row("QuendaAccountInfo", "name", "field (get, set)", () => { var a = new QuendaAccountInfo(); a.name = a.name + "n"; });
      t.Row("QuendaAccountInfo", "icon", "field (get, set)", () => { var a = new QuendaAccountInfo(); a.icon = a.icon + "i"; });

      t.Row("JsonConvert", "DefaultSettings", "property (get)", () => {
        string json = JsonConvert.SerializeObject(new Vector3(1f, 2f, 3f));
        if (JsonConvert.DefaultSettings == null || json != "{\"x\":1.0,\"y\":2.0,\"z\":3.0}") throw new Exception("the host's redirections are not the defaults: " + json);
      });

      MessageParser<MessageAdaptor> parser = MessageAdaptor.ParserOver(() => new ReachMessage());
      FieldCodec<MessageAdaptor> codec = FieldCodec.ForMessage(WireFormat.MakeTag(1, WireType.LengthDelimited), parser);
      t.Row("MessageParser<MessageAdaptor>", "ParseFrom", "operation", () => {
        if (((ReachMessage)parser.ParseFrom(new byte[] { 8, 5 }).Instance).Value != 5) throw new Exception("not read");
      });
      t.Row("RepeatedField<MessageAdaptor>", "WriteTo", "operation", () => {
        var field = new RepeatedField<MessageAdaptor> { new MessageAdaptor(new ReachMessage { Value = 1 }) };
        var bytes = new byte[field.CalculateSize(codec)];
        field.WriteTo(new CodedOutputStream(bytes), codec);
        if (bytes.Length != 4) throw new Exception(bytes.Length + " bytes");
      });
      t.Row("List<MessageAdaptor>", "Add", "operation", () => new List<MessageAdaptor>().Add(new MessageAdaptor(new ReachMessage())));
      t.Row("Action<MessageAdaptor>", "Invoke", "operation", () => {
        Action<MessageAdaptor> act = m => m.CalculateSize();
        act(new MessageAdaptor(new ReachMessage()));
      });
    }
  }

  // A message of the layer's own, with one int32 field, reached through the adaptor.
  public sealed class ReachMessage {
    public int Value;
    public void MergeFrom(CodedInputStream input) {
      uint tag;
      while ((tag = input.ReadTag()) != 0) {
        if (tag == 8) {
          Value = input.ReadInt32();
        } else {
          input.SkipLastField();
        }
      }
    }
    public void WriteTo(CodedOutputStream output) {
      if (Value == 0) return;
      output.WriteTag(1, WireType.Varint);
      output.WriteInt32(Value);
    }
    public int CalculateSize() { return Value == 0 ? 0 : 1 + CodedOutputStream.ComputeInt32Size(Value); }
  }
}
