// The main-thread helper's hooks and the device records, bound before the rest of the interface.
using System;
using Common;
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
    }
  }
}
