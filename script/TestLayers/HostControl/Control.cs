// The host controller's, the configuration's, the main-thread helper's and the platform's
// members, for the host tests (see Layer.cs).
using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using Common;
using Engine;
using Tavrel;

namespace HotFixDomain {
  public partial class HFHotFixMgr {
    static Dictionary<string, Action> ControlCases() {
      return new Dictionary<string, Action> {
        { "version with a line break", () => AppConfig.ShowVer = "1.0\r\nx-evil: 1" },
        { "version with a NUL", () => AppConfig.ResVer = "1.0\0" },
        { "huge version", () => AppConfig.InnerVer = new string('9', 1025) },
        { "huge key", () => AppConfig.secretKey = new string('k', 4097) },
        { "destroyed camera", () => HotFixMgr.MUICamera = held },
        { "light given a transform", () => Native(typeof(HotFixMgr), "NativeSetMainLight", Ref(HotFixMgr.OtherTrans)) },
        { "made-up reference", () => Native(typeof(HotFixMgr), "NativeSetOtherTrans", 987654321L) },
        { "config from another thread", () => OnOtherThread(() => AppConfig.ServerIndex = 2) },
        // Read on the main thread first, so the other thread's read comes after the main
        // thread's fast path was taken.
        { "config read from another thread", () => { int index = AppConfig.ServerIndex; OnOtherThread(() => index = AppConfig.ServerIndex); } },
        { "flag read from another thread", () => { bool log = AppConfig.IsLog; OnOtherThread(() => log = AppConfig.IsLog); } },
        { "scene reference from another thread", () => OnOtherThread(() => { Transform t = HotFixMgr.OtherTrans; }) },
        { "delay function from another thread", () => OnOtherThread(() => CoroutineHelper.Instance.StartDelayFunc("t", false, 0, null)) },
        { "delay of no number", () => CoroutineHelper.Instance.StartDelayFunc("nan", false, float.NaN, null) },
        { "delay without a name", () => CoroutineHelper.Instance.StartDelayFunc(null, false, 1, null) },
        { "no routine", () => CoroutineHelper.Instance.DoCoroutine(null) },
        { "bytes from another thread", () => OnOtherThread(() => CoroutineHelper.Instance.LoadBytes("file:///x", null)) },
        { "time scale below zero", () => Time.timeScale = -1 },
        { "time scale of no number", () => Time.timeScale = float.PositiveInfinity },
        { "no such orientation", () => Screen.orientation = (ScreenOrientation)9 },
        { "random range of no number", () => Engine.Random.Range(float.NaN, 1f) },
        { "prefs key of null", () => PlayerPrefs.SetInt(null, 1) },
        { "prefs text of null", () => PlayerPrefs.SetString("k", null) },
        { "prefs key too long", () => PlayerPrefs.SetInt(new string('k', 1025), 1) },
        { "prefs text too long", () => PlayerPrefs.SetString("big", new string('v', 256 * 1024 + 1)) },
        { "prefs past the store", () => { for (int i = 0; i < 9; i++) PlayerPrefs.SetString("fill" + i, new string('v', 256 * 1024)); } },
        { "prefs from another thread", () => OnOtherThread(() => PlayerPrefs.GetInt("k")) },
      };
    }

    static Camera held;
    static LogCollector collector;

    static long Ref(Engine.Object o) {
      return (long)typeof(Engine.Object).GetField("id", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(o);
    }

    // Keeps the camera the host has as M3DCamera.
    public string HoldCamera() {
      held = HotFixMgr.M3DCamera;
      return held == null ? "null" : held.name;
    }
    // Whether the camera held reads as null now (it read as alive when it was held).
    public string HeldIsNull() { return (held == null) + " " + (held ? "alive" : "gone"); }

    // Lets go of the host's log collector, or sets the one held back.
    public string DropCollector() {
      collector = HotFixMgr.logCollector;
      HotFixMgr.logCollector = null;
      return "gone=" + (HotFixMgr.logCollector == null);
    }
    public string RestoreCollector() {
      try {
        HotFixMgr.logCollector = collector;
        return "back=" + (HotFixMgr.logCollector == collector);
      } catch (Exception e) {
        return e.GetType().FullName + ": " + e.Message;
      }
    }

    static string Text(string s) { return s == null ? "null" : s; }

    public string Config() {
      return "ServerIndex=" + AppConfig.ServerIndex + " IsRelease=" + AppConfig.IsRelease + " BuildChannel=" + AppConfig.BuildChannel +
             " ShowVer=" + Text(AppConfig.ShowVer) + " IsGps=" + AppConfig.IsGpsPermission + " secretKey=" + (AppConfig.secretKey != null);
    }

    public string SetServerIndex(int index) {
      AppConfig.ServerIndex = index;
      return "ServerIndex=" + AppConfig.ServerIndex;
    }

    public string SetShowVer(string text) {
      AppConfig.ShowVer = text;
      return Text(AppConfig.ShowVer);
    }

    // Moves the post-processing reference to an object of the layer's own.
    public string OwnPostprocess() {
      GameObject mine = new GameObject("LayerPostprocess");
      mine.SetActive(false);
      HotFixMgr.PostprocessTrans = mine.transform;
      return HotFixMgr.PostprocessTrans.name + " same=" + (HotFixMgr.PostprocessTrans == mine.transform);
    }

    public string ClearReferences() {
      HotFixMgr.M3DParent = null;
      HotFixMgr.MWarmupVideo = null;
      return "M3DParent=" + (HotFixMgr.M3DParent == null) + " MWarmupVideo=" + (HotFixMgr.MWarmupVideo == null);
    }

    public string Paths() {
      return UtilityScript.GetCurrentPlatform + "|" + UtilityScript.GetPersistentDataPath + "|" + UtilityScript.GetPersistentDataFilePath + "|" +
             UtilityScript.ResPath + "|" + UtilityScript.ResURLPath + "|" + UtilityScript.GetStreamingAssetsPath + "|" + UtilityScript.GetABPath;
    }

    public string RandomInts(int min, int max, int count) {
      var seen = new SortedSet<int>();
      for (int i = 0; i < count; i++) seen.Add(UtilityScript.GetRandomInt(min, max));
      return string.Join(",", seen);
    }

    // ---- the main-thread helper ----

    static readonly SortedDictionary<string, int> fired = new SortedDictionary<string, int>();

    // Arms `name`; its action logs "rec: fired NAME frame N", and the one named "thrower" throws.
    public string ArmDelay(string name, bool loop, float time) {
      CoroutineHelper.Instance.StartDelayFunc(name, loop, time, () => {
        int n;
        fired.TryGetValue(name, out n);
        fired[name] = n + 1;
        Debug.Log("rec: fired " + name + " frame " + Time.frameCount);
        if (name == "thrower") throw new InvalidOperationException("delay function failed");
      });
      return "armed " + name;
    }

    public string StopDelay(string name) {
      CoroutineHelper.Instance.StopDelayFunc(name);
      return "stopped " + name;
    }

    public string Fired() {
      var parts = new List<string>();
      foreach (KeyValuePair<string, int> f in fired) parts.Add(f.Key + "=" + f.Value);
      return string.Join(" ", parts);
    }

    // A routine that logs the frame at each of its steps, then throws at its end.
    IEnumerator Steps(float seconds) {
      Debug.Log("rec: step start " + Time.frameCount);
      yield return null;
      Debug.Log("rec: step next " + Time.frameCount);
      yield return new WaitForSeconds(seconds);
      Debug.Log("rec: step waited " + Time.frameCount);
      yield return CoroutineHelper.Instance.DelayFunc(seconds, () => Debug.Log("rec: step delayed " + Time.frameCount));
      Debug.Log("rec: step end " + Time.frameCount);
      throw new InvalidOperationException("routine failed at its end");
    }

    public string RunRoutine(float seconds) {
      CoroutineHelper.Instance.DoCoroutine(Steps(seconds));
      return "started";
    }

    public string LoadFile(string url) {
      CoroutineHelper.Instance.LoadBytes(url, bytes => {
        Debug.Log("rec: loaded " + bytes.Length + " " + BitConverter.ToString(bytes));
        if (bytes.Length == 0) throw new InvalidOperationException("empty body");
      });
      return "loading";
    }

    // ---- platform ----

    public string Clock() {
      return "time=" + Time.time.ToString("0.###") + " delta=" + Time.deltaTime.ToString("0.###") + " unscaled=" + Time.unscaledDeltaTime.ToString("0.###") +
             " frame=" + Time.frameCount + " scale=" + Time.timeScale + " real=" + (Time.realtimeSinceStartup > 0);
    }

    public string SetTimeScale(float scale) {
      Time.timeScale = scale;
      return "scale=" + Time.timeScale;
    }

    public string ScreenAndApp() {
      Screen.orientation = ScreenOrientation.LandscapeLeft;
      return Screen.width + "x" + Screen.height + " " + Screen.orientation + " " + Application.platform + " " + Application.persistentDataPath + " version=" +
             Application.version;
    }

    public string Draws(int count) {
      var parts = new List<string>();
      for (int i = 0; i < count; i++) parts.Add(Engine.Random.Range(0, 1000) + ":" + Engine.Random.Range(0f, 1f).ToString("0.0000") + ":" + Engine.Random.value.ToString("0.0000"));
      return string.Join(" ", parts);
    }

    public string Quit() {
      Application.Quit();
      return "quit";
    }

    public string WritePrefs(bool save) {
      PlayerPrefs.SetInt("count", -42);
      PlayerPrefs.SetFloat("volume", 0.75f);
      PlayerPrefs.SetString("name", "拳手\t\"one\"\nline\\two\0end");
      PlayerPrefs.SetString("empty", "");
      PlayerPrefs.SetInt("gone", 1);
      PlayerPrefs.DeleteKey("gone");
      if (save) PlayerPrefs.Save();
      return ReadPrefs();
    }

    public string ReadPrefs() {
      return "count=" + PlayerPrefs.GetInt("count") + " volume=" + PlayerPrefs.GetFloat("volume", -1f) + " name=" + PlayerPrefs.GetString("name", "none").Replace("\0", "<0>").Replace("\t", "<t>").Replace("\n", "<n>") +
             " empty=" + PlayerPrefs.HasKey("empty") + " gone=" + PlayerPrefs.HasKey("gone") + " other-kind=" + PlayerPrefs.GetInt("name", 5) + " missing=" + PlayerPrefs.GetString("missing", "dflt");
    }

    public string ClearPrefs() {
      PlayerPrefs.DeleteAll();
      PlayerPrefs.Save();
      return "count=" + PlayerPrefs.HasKey("count");
    }
  }
}
