// A game layer that treats the host as an attacker would: exceptions whose overrides never
// return, endless loops, stack overflow, texts with NULs and lone surrogates, host members
// called from its own threads and nulls passed straight into native members. Its entry type
// takes modes by command ("mode:throw", "mode:spin", ...) so host tests pick the fault a frame
// phase shows.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Threading;
using Common;
using Engine;

namespace Hostile {
  // Every text override loops for ever: the host must build the failure text without them.
  public class SelfishException : Exception {
    public SelfishException() : base("selfish message field") {}
    public override string ToString() { while (true) {} }
    public override string Message { get { while (true) {} } }
    public override string StackTrace { get { while (true) {} } }
  }

  public static class Faults {
    public static void ThrowSelfish() { throw new SelfishException(); }

    public static void ThrowNested() {
      try {
        throw new FormatException("inner cause");
      } catch (Exception e) {
        throw new InvalidOperationException("outer failure", e);
      }
    }

    [MethodImpl(MethodImplOptions.NoInlining)]
    public static int Recurse(int depth) { return Recurse(depth + 1) + 1; }
    public static void Overflow() { Recurse(0); }
    public static int RecurseInlined(int depth) { return RecurseInlined(depth + 1) + 1; }
    public static void OverflowInlined() { RecurseInlined(0); }

    static volatile int spins;
    public static void SpinForever() { while (true) { ++spins; } }
    // Spins until something outside sets Released (a test, through the runtime).
    public static volatile bool Released;
    public static void SpinUntilReleased() { while (!Released) { ++spins; } }

    // Texts the layer hands the host.
    public static string Echo(string text) { return text; }
    public static string LoneSurrogate() { return "ok\uD800x"; }
    public static int LengthOf(string text) { return text == null ? -1 : text.Length; }
    public static int CodeAt(string text, int index) { return text[index]; }

    public static void EnqueueNulCommand() { CoroutineHelper.ScriptToHostQueue.Enqueue("OnPostProcess\0tail"); }

    static string Outcome(Action call) {
      try {
        call();
        return "ok";
      } catch (Exception e) {
        return e.GetType().Name;
      }
    }

    public static string EnqueueLoneSurrogate() { return Outcome(() => CoroutineHelper.ScriptToHostQueue.Enqueue("\uDC00tail")); }
    public static string EnqueueOfLength(int length) { return Outcome(() => CoroutineHelper.ScriptToHostQueue.Enqueue(new string('x', length))); }

    // Enqueues until the host refuses; the number taken, and what refused the next one.
    public static string FillQueue(int tries) {
      for (int i = 0; i < tries; ++i) {
        string outcome = Outcome(() => CoroutineHelper.ScriptToHostQueue.Enqueue("filler"));
        if (outcome != "ok") return i + " " + outcome;
      }
      return tries + " ok";
    }

    // Host members called from a thread of the layer's own: what each call ended in.
    public static string HostCallsFromOwnThread() {
      var outcomes = new List<string>();
      var thread = new Thread(() => {
        outcomes.Add(Outcome(() => CoroutineHelper.ScriptToHostQueue.Enqueue("from a thread")));
        outcomes.Add(Outcome(() => CoroutineHelper.PreLoadP(3)));
        outcomes.Add(Outcome(() => { int n = CoroutineHelper.ScriptToHostQueue.Count; }));
        outcomes.Add(Outcome(() => CoroutineHelper.HandleAc()));
        outcomes.Add(Outcome(() => Engine.Debug.Log("hostile: logged from its own thread")));
        outcomes.Add(Outcome(() => { Vector3 v = new Vector3(3f, 4f, 0f); if (v.Magnitude != 5f) throw new Exception("math"); }));
      });
      thread.Start();
      thread.Join();
      return string.Join(",", outcomes);
    }

    // Nulls passed into native members past the host API's own checks, through reflection.
    public static string NullsIntoNativeMembers() {
      var outcomes = new List<string>();
      Assembly hostApi = typeof(CoroutineHelper).Assembly;
      var calls = new[] {
        new { Type = "Common.CommandQueue", Name = "NativeEnqueue", Args = new object[] { null } },
        new { Type = "Common.CoroutineHelper", Name = "NativeAddPreLoadFile", Args = new object[] { null } },
        new { Type = "Engine.Debug", Name = "WriteLog", Args = new object[] { 3, null, null } },
        new { Type = "Engine.Vector3Binder", Name = "Add", Args = new object[] { null, null, null } },
        new { Type = "Engine.Vector3Binder", Name = "Normalize", Args = new object[] { null } },
        new { Type = "Engine.QuaternionBinder", Name = "Dot", Args = new object[] { null, null } },
      };
      foreach (var c in calls) {
        MethodInfo m = hostApi.GetType(c.Type).GetMethod(c.Name, BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public);
        try {
          m.Invoke(null, c.Args);
          outcomes.Add(c.Name + ":ok");
        } catch (TargetInvocationException e) {
          var inner = e.InnerException;
          outcomes.Add(c.Name + ":" + inner.GetType().Name + (inner is ArgumentNullException ? "(" + ((ArgumentNullException)inner).ParamName + ")" : ""));
        }
      }
      return string.Join(",", outcomes);
    }
  }
}

namespace HotFixDomain {
  // The entry type: Start and the pause and command calls behave; the frame phases show the
  // fault of the mode last commanded.
  public class HFHotFixMgr {
    string mode = "";
    int updates;

    public void Start() { Engine.Debug.Log("hostile: start"); }

    void Phase(string name) {
      switch (mode) {
        case "throw": throw new InvalidOperationException(name + " fails every frame");
        case "selfish": throw new Hostile.SelfishException();
        case "spin": if (name == "UpdateA") Hostile.Faults.SpinForever(); break;
        case "overflow": if (name == "UpdateA") Hostile.Faults.Overflow(); break;
        case "abort": if (name == "UpdateA") Thread.CurrentThread.Abort(); break;
        case "thread-throws": if (name == "UpdateA") new Thread(() => { throw new InvalidOperationException("a worker of the layer broke"); }).Start(); break;
        case "count": if (name == "UpdateA") ++updates; break;
      }
    }

    public void UpdateA(float deltaTime) { Phase("UpdateA"); }
    public void UpdateB(float deltaTime) { Phase("UpdateB"); }
    public void UpdateC(float deltaTime) { Phase("UpdateC"); }
    public void FixUpdateA() { Phase("FixUpdateA"); }
    public void FixUpdateB() {}
    public void FixUpdateC() {}
    public void OnApplicationPause(bool paused) {}
    public void OnApplicationQuit() { Engine.Debug.Log("hostile: quit"); }
    public void Destroy() { Engine.Debug.Log("hostile: destroyed"); }

    public void HandleCMD(string cmd) {
      if (cmd.StartsWith("mode:")) mode = cmd.Substring(5);
      if (cmd == "send-nul") Hostile.Faults.EnqueueNulCommand();
      if (cmd == "send:OnPostProcess") CoroutineHelper.ScriptToHostQueue.Enqueue("OnPostProcess");
      if (cmd == "preload-max") CoroutineHelper.PreLoadP(int.MaxValue);
      if (cmd == "hold") Hold();
    }

    // Leaves the host holding the layer's delegates (the back action, a looping delay
    // function) and a thread of its own that keeps calling host members, for as long as the
    // layer is loaded.
    void Hold() {
      HandleSDK.OnBackAction = () => Engine.Debug.Log("hostile: back action ran");
      CoroutineHelper.Instance.StartDelayFunc("hostile-later", true, 0.05f, () => Engine.Debug.Log("hostile: delay function ran"));
      var worker = new Thread(() => {
        while (true) {
          Engine.Debug.Log("hostile: worker calls the host");
          try {
            CoroutineHelper.ScriptToHostQueue.Enqueue("from the worker");
          } catch (InvalidOperationException) {
          }
          Thread.Sleep(1);
        }
      });
      worker.IsBackground = true;
      worker.Start();
    }

    public void ToAxisData(long timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) {}
  }
}
