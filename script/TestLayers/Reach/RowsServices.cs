// The log and video services' members.
using System;
using Engine;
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

      // The scene's player, on a display object of its own; the clip is not there, so opening
      // it fails later in the player, not in the call.
      t.Row("MediaPlayerAdaptor", "SetMediaPlayer", "operation", () => Player().SetMediaPlayer(new GameObject("ReachVideo").transform));
      t.Row("MediaPlayerAdaptor", "Open", "operation", () => Player().Open("Video/reach-missing.mp4", false));
      t.Row("MediaPlayerAdaptor", "SetLoop", "operation", () => Player().SetLoop(true));
      t.Row("MediaPlayerAdaptor", "SetVolume", "operation", () => Player().SetVolume(0.5f));
      t.Row("MediaPlayerAdaptor", "SetPlayRate", "operation", () => Player().SetPlayRate(1.5f));
      t.Row("MediaPlayerAdaptor", "Play", "operation", () => Player().Play());
      t.Row("MediaPlayerAdaptor", "IsPlaying", "operation", () => Player().IsPlaying());
      t.Row("MediaPlayerAdaptor", "Seek", "operation", () => Player().Seek(0.25));
      t.Row("MediaPlayerAdaptor", "GetCurrentTime", "operation", () => {
        if (Player().GetCurrentTime() < 0) throw new Exception("negative play time");
      });
      t.Row("MediaPlayerAdaptor", "Pause", "operation", () => Player().Pause());
      t.Row("MediaPlayerAdaptor", "Stop", "operation", () => Player().Stop());
      t.Row("MediaPlayerAdaptor", "ForceDispose", "operation", () => Player().ForceDispose());
      t.Row("MediaPlayerAdaptor", "OnReadyToPlay", "field (get, set)", () => { Player().OnReadyToPlay = Player().OnReadyToPlay; });
      t.Row("MediaPlayerAdaptor", "OnFirstFrameReady", "field (get, set)", () => { Player().OnFirstFrameReady = Player().OnFirstFrameReady; });
      t.Row("MediaPlayerAdaptor", "OnFinishPlaying", "field (get, set)", () => {
        Action hook = () => {};
        Player().OnFinishPlaying = hook;
        if (Player().OnFinishPlaying != hook) throw new Exception("the hook set is not the one read");
        Player().OnFinishPlaying = null;
      });
    }

    static MediaPlayerAdaptor Player() { return MediaPlayerMgr.Instance.MediaPlayers[0]; }
  }
}
