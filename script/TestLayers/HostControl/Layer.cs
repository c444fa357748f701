// A layer whose entry methods exercise the host interface's members for the host tests: the host
// controller's, the configuration's and the platform's (Control.cs), and the content stream's,
// asset packs', the web loaders' and web requests' (Web.cs). Each method returns what it saw as
// text; callbacks log "rec: ..." lines. Try(name) runs one case of bad arguments and returns
// "ExceptionType: message", or "no exception".
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Threading;

namespace HotFixDomain {
  public partial class HFHotFixMgr {
    static readonly Dictionary<string, Action> cases = new Dictionary<string, Action>();

    static void Cases(Dictionary<string, Action> more) {
      foreach (KeyValuePair<string, Action> c in more) cases.Add(c.Key, c.Value);
    }

    public string Try(string name) {
      try {
        cases[name]();
        return "no exception";
      } catch (Exception e) {
        return e.GetType().FullName + ": " + e.Message;
      }
    }

    // Calls a native member of the host API's class `type` directly, as reflection could.
    static void Native(Type type, string name, params object[] args) {
      MethodInfo m = type.GetMethod(name, BindingFlags.NonPublic | BindingFlags.Static);
      try {
        m.Invoke(null, args);
      } catch (TargetInvocationException e) {
        throw e.InnerException;
      }
    }

    // Runs `a` on a thread of the layer's own and throws what it threw there.
    static void OnOtherThread(Action a) {
      Exception met = null;
      var t = new Thread(() => { try { a(); } catch (Exception e) { met = e; } });
      t.Start();
      if (!t.Join(10000)) throw new TimeoutException("the other thread did not end");
      if (met != null) throw met;
    }

    public void Start() {
      Cases(ControlCases());
      Cases(WebCases());
      StartWeb();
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
