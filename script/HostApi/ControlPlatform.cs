// The engine's platform members: frame time, the screen, the random generator (seeded per run,
// so a stepped run with the runner's seed draws the same numbers every time), the application,
// and the stored key-value settings. Main thread only, except Application.platform and
// Application.persistentDataPath.
using System;

namespace Engine {
  public static partial class Time {
    // Scaled seconds since the start, at the start of this frame.
    public static float time { get { return NativeTime(); } }
    // Seconds of this frame, scaled; inside a physics step, the fixed step.
    public static float deltaTime { get { return NativeDeltaTime(); } }
    public static float unscaledDeltaTime { get { return NativeUnscaledDeltaTime(); } }
    public static int frameCount { get { return NativeFrameCount(); } }
    // 0 stops scaled time; a negative or non-finite scale throws.
    public static float timeScale { get { return NativeTimeScale(); } set { NativeSetTimeScale(value); } }
    // Wall-clock seconds since the start, not tied to frames.
    public static float realtimeSinceStartup { get { return NativeRealtimeSinceStartup(); } }
  }

  public enum ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 }

  public static partial class Screen {
    public static int width { get { return NativeWidth(); } }
    public static int height { get { return NativeHeight(); } }
    public static ScreenOrientation orientation {
      get { return (ScreenOrientation)NativeOrientation(); }
      set { NativeSetOrientation((int)value); }
    }
  }

  public static partial class Random {
    // [minInclusive, maxExclusive); minInclusive when the range is empty.
    public static int Range(int minInclusive, int maxExclusive) { return NativeRangeInt(minInclusive, maxExclusive); }
    // [minInclusive, maxInclusive]; non-finite ends throw ArgumentException.
    public static float Range(float minInclusive, float maxInclusive) { return NativeRangeFloat(minInclusive, maxInclusive); }
    // [0, 1].
    public static float value { get { return NativeValue(); } }
  }

  // The platform codes of the build: 0 desktop, 1 Android, 2 iOS.
  public enum RuntimePlatform { Desktop = 0, Android = 1, IOS = 2 }

  public static partial class Application {
    public static RuntimePlatform platform { get { return (RuntimePlatform)NativePlatform(); } }
    // The per-app writable data folder.
    public static string persistentDataPath { get { return NativePersistentDataPath(); } }
    // The app's display version, as the version file packed with the app gives it (empty before
    // the update check read it).
    public static string version { get { return NativeVersion(); } }
    // Ends the run after this frame; the quit hooks run first.
    public static void Quit() { NativeQuit(); }
  }

  // Whole numbers, floats and texts by key, kept between runs in a file under the data root.
  // Save writes them (the host also does when the app stops). A get of a missing key, or of a key
  // that holds another kind, gives the default. A key of more than 1,024 bytes, a text of more
  // than 256 KiB, or a set that would make the settings more than 2 MiB throws
  // ArgumentOutOfRangeException and changes nothing; a file that cannot be written throws
  // IOException on Save, and the values stay.
  public static partial class PlayerPrefs {
    static string Key(string key) {
      if (key == null) throw new ArgumentNullException("key");
      return key;
    }

    public static int GetInt(string key) { return NativeGetInt(Key(key), 0); }
    public static int GetInt(string key, int defaultValue) { return NativeGetInt(Key(key), defaultValue); }
    public static void SetInt(string key, int value) { NativeSetInt(Key(key), value); }
    public static float GetFloat(string key) { return NativeGetFloat(Key(key), 0f); }
    public static float GetFloat(string key, float defaultValue) { return NativeGetFloat(Key(key), defaultValue); }
    public static void SetFloat(string key, float value) { NativeSetFloat(Key(key), value); }
    public static string GetString(string key) { return NativeGetString(Key(key), ""); }
    public static string GetString(string key, string defaultValue) { return NativeGetString(Key(key), defaultValue ?? ""); }
    public static void SetString(string key, string value) {
      if (value == null) throw new ArgumentNullException("value");
      NativeSetString(Key(key), value);
    }
    public static bool HasKey(string key) { return NativeHasKey(Key(key)); }
    public static void DeleteKey(string key) { NativeDeleteKey(Key(key)); }
    public static void DeleteAll() { NativeDeleteAll(); }
    public static void Save() { NativeSave(); }
  }
}
