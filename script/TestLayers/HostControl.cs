// A layer whose entry methods exercise the host controller's, the configuration's and the
// platform's members for the host tests: each returns what it saw as text. Try(name) runs one
// case of bad arguments and returns "ExceptionType: message", or "no exception".
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Threading;
using Common;
using Engine;
using Tavrel;

namespace HotFixDomain {
  public class HFHotFixMgr {
    static readonly Dictionary<string, Action> cases = new Dictionary<string, Action> {
      { "version with a line break", () => AppConfig.ShowVer = "1.0\r\nx-evil: 1" },
      { "version with a NUL", () => AppConfig.ResVer = "1.0\0" },
      { "huge version", () => AppConfig.InnerVer = new string('9', 1025) },
      { "huge key", () => AppConfig.secretKey = new string('k', 4097) },
      { "destroyed camera", () => HotFixMgr.MUICamera = held },
      { "light given a transform", () => Native("Tavrel.HotFixMgr", "NativeSetMainLight", Ref(HotFixMgr.OtherTrans)) },
      { "made-up reference", () => Native("Tavrel.HotFixMgr", "NativeSetOtherTrans", 987654321L) },
      { "config from another thread", () => OnOtherThread(() => AppConfig.ServerIndex = 2) },
      { "scene reference from another thread", () => OnOtherThread(() => { Transform t = HotFixMgr.OtherTrans; }) },
    };

    static Camera held;
    static LogCollector collector;

    static long Ref(Engine.Object o) {
      return (long)typeof(Engine.Object).GetField("id", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(o);
    }

    // Calls a native member directly, as reflection could.
    static void Native(string cls, string name, params object[] args) {
      MethodInfo m = typeof(HotFixMgr).Assembly.GetType(cls).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Static);
      try {
        m.Invoke(null, args);
      } catch (TargetInvocationException e) {
        throw e.InnerException;
      }
    }

    static void OnOtherThread(Action a) {
      Exception met = null;
      var t = new Thread(() => { try { a(); } catch (Exception e) { met = e; } });
      t.Start();
      if (!t.Join(10000)) throw new TimeoutException("the other thread did not end");
      if (met != null) throw met;
    }

    public void Start() {}

    // Keeps the camera the host has as M3DCamera.
    public string HoldCamera() {
      held = HotFixMgr.M3DCamera;
      return held == null ? "null" : held.name;
    }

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

    public string Try(string name) {
      try {
        cases[name]();
        return "no exception";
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
