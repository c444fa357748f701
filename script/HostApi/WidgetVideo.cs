// The engine's video player component as the game layer sees it: open a file or a URL, play,
// pause, stop, seek, loop, rate and volume, the latest frame as a texture, and its events.
using System;

namespace Engine {
  public enum VideoEvent {
    ReadyToPlay, Started, FirstFrameReady, FinishedPlaying, Closing, Error, Stalled, Unstalled,
    PlaylistItemChanged, PlaylistFinished, MetaDataReady, Seeking, SeekComplete,
  }

  public partial class VideoPlayer {
    // A file path or a file, http or https URL; setting it opens it without playing.
    public string url {
      get { return NativeLocation(id); }
      set {
        if (value == null) throw new ArgumentNullException("value");
        NativeOpen(id, value, false);
      }
    }
    public void Open(string location, bool autoPlay) {
      if (location == null) throw new ArgumentNullException("location");
      NativeOpen(id, location, autoPlay);
    }
    public void Play() { NativePlay(id); }
    public void Pause() { NativePause(id); }
    public void Stop() { NativeStop(id); }
    public void Close() { NativeClose(id); }
    public bool isPlaying { get { return NativeIsPlaying(id); } }
    // The position in seconds; setting it seeks.
    public double time { get { return NativeTime(id); } set { NativeSeek(id, value); } }
    // Seconds, 0 while unknown.
    public double length { get { return NativeLength(id); } }
    public bool isLooping { get { return NativeLooping(id); } set { NativeSetLooping(id, value); } }
    // 0 to 100.
    public float playbackSpeed { get { return (float)NativeRate(id); } set { NativeSetRate(id, value); } }
    // 0 silent to 1 full.
    public float volume { get { return NativeVolume(id); } set { NativeSetVolume(id, value); } }
    // The latest frame; null before the first one.
    public Texture texture { get { return AsKind<Texture>(NativeTexture(id)); } }
    // Frames drawn since the media was opened.
    public long frame { get { return NativeFrame(id); } }

    // Calls `listener` with each event of the player, on the main thread; the number returned
    // removes it again.
    public int AddListener(Action<VideoEvent> listener) {
      if (listener == null) throw new ArgumentNullException("listener");
      return NativeAddListener(id, e => listener((VideoEvent)e));
    }
    public void RemoveListener(int listenerId) { NativeRemoveListener(id, listenerId); }
  }
}
