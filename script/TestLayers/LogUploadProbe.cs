// A layer that uploads the log file at start: first with names the upload refuses (each
// failure written as "upload: bad NAME: EXCEPTION"), then as "logs/probe.txt", writing
// "upload: done" when its action runs, with the thread it runs on.
using System;
using System.Threading;
using Engine;
using Tavrel;

namespace HotFixDomain {
  public class HFHotFixMgr {
    public static int MainThread;

    public void Start() {
      MainThread = Thread.CurrentThread.ManagedThreadId;
      Debug.Log("upload: the log line to find");
      foreach (string name in new[] { null, "", new string('n', 1025), "logs/a\nb.txt", "logs/\u007f" }) {
        try {
          HotFixMgr.logCollector.UploadLog(name, null);
          Debug.Log("upload: bad " + Show(name) + ": no failure");
        } catch (Exception e) {
          Debug.Log("upload: bad " + Show(name) + ": " + e.GetType().FullName);
        }
      }
      HotFixMgr.logCollector.UploadLog("logs/probe.txt",
          () => Debug.Log("upload: done on the " + (Thread.CurrentThread.ManagedThreadId == MainThread ? "main thread" : "wrong thread")));
    }

    static string Show(string name) {
      if (name == null) return "null";
      if (name.Length > 40) return name.Length + " bytes";
      return name.Replace("\n", "\\n").Replace("\u007f", "\\x7f");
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
