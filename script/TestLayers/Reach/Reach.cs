// A layer that reaches every member of the host interface the game layer expects, one row a
// member. Each area's rows are a static class Reach.Rows<Area> in a file of its own here, with
// a method `public static void Add(Table t)` that adds them; Start finds every such class, runs
// each row's access once and logs one line a row:
//   "reach CLASS MEMBER KIND: ok"
//   "reach CLASS MEMBER KIND: failed: EXCEPTION-TYPE: MESSAGE"
// followed by "reach done: N rows". KIND is the kind as the host's member table names it
// ("operation", "property (get)", "static field (get, set)", ...).
using System;
using System.Collections.Generic;
using System.Reflection;
using Engine;

namespace Reach {
  public sealed class Table {
    internal readonly List<Row> rows = new List<Row>();

    // A member the layer reaches with `reach`; a member with both a getter and a setter is
    // reached by reading it and writing the value back (or another value) in the same access.
    public void Row(string cls, string member, string kind, Action reach) {
      rows.Add(new Row { cls = cls, member = member, kind = kind, reach = reach });
    }
  }

  internal sealed class Row {
    internal string cls, member, kind;
    internal Action reach;
  }
}

namespace HotFixDomain {
  public class HFHotFixMgr {
    public void Start() {
      Reach.Table table = new Reach.Table();
      foreach (Type type in typeof(HFHotFixMgr).Assembly.GetTypes()) {
        if (type.Namespace != "Reach" || !type.Name.StartsWith("Rows")) continue;
        MethodInfo add = type.GetMethod("Add", BindingFlags.Public | BindingFlags.Static, null, new[] { typeof(Reach.Table) }, null);
        if (add == null) {
          Debug.LogError("reach: " + type.Name + " has no public static Add(Table)");
          continue;
        }
        add.Invoke(null, new object[] { table });
      }
      foreach (Reach.Row row in table.rows) {
        string name = "reach " + row.cls + " " + row.member + " " + row.kind + ": ";
        try {
          row.reach();
          Debug.Log(name + "ok");
        } catch (Exception e) {
          Debug.Log(name + "failed: " + e.GetType().FullName + ": " + e.Message);
        }
      }
      Debug.Log("reach done: " + table.rows.Count + " rows");
    }

    // The rest of the entry's methods, so the host's forwarding finds each one.
    public void UpdateA(float deltaTime) {}
    public void UpdateB(float deltaTime) {}
    public void UpdateC(float deltaTime) {}
    public void FixUpdateA() {}
    public void FixUpdateB() {}
    public void FixUpdateC() {}
    public void OnApplicationPause(bool paused) {}
    public void OnApplicationQuit() {}
    public void Destroy() {}
    public void HandleCMD(string cmd) {}
    public void ToAxisData(long timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) {}
  }
}
