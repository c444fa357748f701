// The log and video services' members.
using System;
using Tavrel;

namespace Reach {
  public static class RowsServices {
    public static void Add(Table t) {
      t.Row("LogCollector", "UserName", "field (get, set)", () => {
        LogCollector c = HotFixMgr.logCollector;
        c.UserName = c.UserName;
      });
      t.Row("MediaPlayerMgr", "Instance", "property (get)", () => { if (MediaPlayerMgr.Instance == null) throw new Exception("no registry"); });
      t.Row("MediaPlayerMgr", "MediaPlayers", "property (get)", () => { if (MediaPlayerMgr.Instance.MediaPlayers.Count == 0) throw new Exception("no player"); });
      t.Row("MediaPlayerMgr", "OrientationAction", "field (get, set)", () => {
        MediaPlayerMgr m = MediaPlayerMgr.Instance;
        m.OrientationAction = m.OrientationAction;
      });
    }
  }
}
