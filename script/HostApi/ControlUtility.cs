// The helper class's data paths, platform code and random integers. The paths are composed
// again on every read from the roots the runner set: the persistent data root, the folder of
// files packed with the app, the local content folder (ResPath, its URL ResURLPath) and the
// development tree's asset-pack folder (GetABPath). The paths and the platform code may be read
// from any thread; GetRandomInt is main thread only.
namespace Common {
  public static partial class UtilityScript {
    // 0 desktop, 1 Android, 2 iOS.
    public static int GetCurrentPlatform { get { return NativeCurrentPlatform(); } }
    public static string GetPersistentDataPath { get { return NativePersistentDataPath(); } }
    public static string GetStreamingAssetsPath { get { return NativeStreamingAssetsPath(); } }
    // The persistent data root as a URL ("file://" + root, unless the root holds "file://").
    public static string GetPersistentDataFilePath { get { return NativePersistentDataFilePath(); } }
    public static string ResPath { get { return NativeResPath(); } }
    public static string ResURLPath { get { return NativeResURLPath(); } }
    public static string GetABPath { get { return NativeABPath(); } }

    // An integer in [min, max) from the engine's random generator; min when max <= min.
    public static int GetRandomInt(int min, int max) { return NativeGetRandomInt(min, max); }
  }
}
