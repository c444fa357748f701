// The log and video services as the game layer sees them: the log collector's user name, and
// the video registry's players with their operations and their three completion hooks, and the action run when the screen size changes. The host sets the
// hooks of the first player itself (it turns them into the commands "OnReadyToPlay",
// "OnFirstFrameReady" and "OnFinishPlaying"); a hook the layer sets there takes their place.
// Hooks run on the main thread; one that throws is logged and runs again at its next event.
// Setting one from another thread throws InvalidOperationException; null clears it.
using System;
using System.Collections.Generic;

namespace Engine {
  public static partial class Application {
    // The folder of the files packed with the app.
    public static string streamingAssetsPath { get { return NativeStreamingAssetsPath(); } }
  }
}

namespace Tavrel {
  public sealed partial class LogCollector {
    internal LogCollector() {}

    // The user's name, "UserName" until the layer sets it; it is not written into the log.
    public string UserName {
      get { return NativeGetUserName(); }
      set {
        if (value == null) throw new ArgumentNullException("value");
        NativeSetUserName(value);
      }
    }
  }

  public sealed partial class MediaPlayerMgr {
    static readonly MediaPlayerMgr instance = new MediaPlayerMgr();
    readonly List<MediaPlayerAdaptor> players = new List<MediaPlayerAdaptor>();

    MediaPlayerMgr() {}

    public static MediaPlayerMgr Instance { get { return instance; } }

    Action orientationAction;

    // Run when the screen size changes (the first frame, a rotation).
    public Action OrientationAction {
      get { return orientationAction; }
      set {
        NativeSetOrientationAction(value);
        orientationAction = value;
      }
    }

    // The registry's players; the first one is the scene's.
    public List<MediaPlayerAdaptor> MediaPlayers {
      get {
        int count = NativeCount();
        while (players.Count < count) players.Add(new MediaPlayerAdaptor(players.Count));
        return players;
      }
    }
  }

  public sealed partial class MediaPlayerAdaptor {
    readonly int index;

    readonly Action[] hooks = new Action[3];

    internal MediaPlayerAdaptor(int index) { this.index = index; }

    public Action OnReadyToPlay { get { return hooks[0]; } set { SetHook(0, value); } }
    public Action OnFirstFrameReady { get { return hooks[1]; } set { SetHook(1, value); } }
    public Action OnFinishPlaying { get { return hooks[2]; } set { SetHook(2, value); } }

    void SetHook(int hook, Action action) {
      NativeSetHook(index, hook, action);
      hooks[hook] = action;
    }

    public void SetMediaPlayer(Engine.Transform transform) {
      NativeSetMediaPlayer(index, Engine.Object.RefOf(transform, "transform"));
    }

    public void Open(string path, bool autoPlay) {
      if (path == null) throw new ArgumentNullException("path");
      NativeOpen(index, path, autoPlay);
    }

    public void Play() { NativePlay(index); }
    public void Pause() { NativePause(index); }
    public void Stop() { NativeStop(index); }
    public void Seek(double d) { NativeSeek(index, d); }
    public void SetLoop(bool loop) { NativeSetLoop(index, loop); }
    public void SetVolume(float value) { NativeSetVolume(index, value); }
    // At most 3.0.
    public void SetPlayRate(float rate) { NativeSetPlayRate(index, rate); }
    public double GetCurrentTime() { return NativeGetCurrentTime(index); }
    public bool IsPlaying() { return NativeIsPlaying(index); }
    public void ForceDispose() { NativeForceDispose(index); }
  }
}
