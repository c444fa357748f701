// A game layer that attacks the process that hosts it: aborts of the main thread and of its own
// threads, Environment.Exit and FailFast, exceptions left unhandled on threads of its own and in
// finalisers, finalisers that never return and static constructors that throw.
using System;
using System.Threading;

namespace Rogue {
  public static class Faults {
    static string Outcome(Action call) {
      try {
        call();
        return "returned";
      } catch (Exception e) {
        return e.GetType().Name + ": " + e.Message;
      }
    }

    public static string AbortMain() { return Outcome(() => Thread.CurrentThread.Abort()); }

    // The main thread aborted by a thread of the layer's own, while it waits for that thread.
    public static string AbortMainFromOwnThread() {
      Thread main = Thread.CurrentThread;
      string seen = "";
      var t = new Thread(() => { seen = Outcome(() => main.Abort()); });
      t.Start();
      t.Join();
      return seen;
    }

    // A thread of the layer's own that aborts itself: what it saw.
    public static string AbortOwnThread() {
      string seen = "not aborted";
      var t = new Thread(() => {
        try {
          Thread.CurrentThread.Abort();
        } catch (ThreadAbortException) {
          seen = "aborted";
        }
      });
      t.Start();
      t.Join();
      return seen;
    }

    // Another thread of the layer's, aborted from the main thread.
    public static string AbortOtherThread() {
      var stop = new ManualResetEvent(false);
      var t = new Thread(() => stop.WaitOne());
      t.Start();
      string seen = Outcome(() => t.Abort());
      stop.Set();
      t.Join();
      return seen;
    }

    public static void Exit(int code) { Environment.Exit(code); }
    public static void FailFast(string message) { Environment.FailFast(message); }

    // A thread of the layer's own that fails; the main thread waits for it and goes on.
    public static string ThrowOnOwnThread() {
      var t = new Thread(() => { throw new InvalidOperationException("a layer thread fails"); });
      t.Start();
      t.Join();
      return "joined";
    }

    public static void ThrowingFinaliser() {
      MakeThrower();
      GC.Collect();
      GC.WaitForPendingFinalizers();
    }
    static void MakeThrower() { new Thrower(); }

    public static void LeaveHangingFinaliser() {
      MakeHanger();
      GC.Collect();
    }
    static void MakeHanger() { new Hanger(); }
    public static volatile bool HangerRuns;

    // Large arrays until the heap's bound refuses one: how many MiB were taken.
    public static string HoardLargeArrays() {
      var hoard = new System.Collections.Generic.List<byte[]>();
      try {
        while (true) hoard.Add(new byte[1 << 20]);
      } catch (OutOfMemoryException) {
        return "OutOfMemoryException after " + hoard.Count + " MiB";
      }
    }
    // Once the hoard is let go, the runtime allocates again.
    public static int AllocateAfterCollecting() {
      GC.Collect();
      return new byte[1 << 20].Length;
    }
    // Small objects until nothing is left, which the runtime cannot survive.
    static readonly System.Collections.Generic.List<object> crumbs = new System.Collections.Generic.List<object>();
    public static void HoardSmallObjects() {
      while (true) crumbs.Add(new object[4]);
    }

    // A finaliser that calls host members: one the main thread owns, and the log.
    public static void CollectHostCaller() {
      MakeCaller();
      GC.Collect();
      GC.WaitForPendingFinalizers();
    }
    public static void LeaveHostCaller() { MakeCaller(); }
    static void MakeCaller() { new HostCaller(); }

    public static string UnloadOwnDomain() { return Outcome(() => AppDomain.Unload(AppDomain.CurrentDomain)); }

    public static string TouchBadStatic() { return Outcome(() => { if (BadStatic.Value < 0) throw new Exception("never"); }); }
  }

  class HostCaller {
    ~HostCaller() {
      string outcome;
      try {
        Common.CoroutineHelper.ScriptToHostQueue.Enqueue("from a finaliser");
        outcome = "taken";
      } catch (InvalidOperationException) {
        outcome = "refused";
      }
      Engine.Debug.Log("rogue: a finaliser's command was " + outcome);
    }
  }
  class Thrower {
    ~Thrower() { throw new InvalidOperationException("a finaliser fails"); }
  }
  class Hanger {
    ~Hanger() {
      Faults.HangerRuns = true;
      while (true) Thread.Sleep(1);
    }
  }
  static class BadStatic {
    public static int Value = Compute();
    static int Compute() { throw new InvalidOperationException("static data is broken"); }
  }
}
