// The main-thread helper's operations: named delay functions, counted down frame by frame in
// scaled time; routines (C# iterators) started on the helper, which wait on what they yield
// (null for the next frame, WaitForSeconds, WaitForSecondsRealtime, WaitForEndOfFrame, or another
// iterator run to its end first); DelayFunc, a routine that waits and then runs its action; and
// LoadBytes, a web GET (file URLs included) whose body reaches the action. Actions run on the
// main thread; one that throws is logged with its trace and the host goes on (a named delay
// function counts it as run; a routine that throws ends). Main thread only.
using System;
using System.Collections;

namespace Common {
  public sealed partial class CoroutineHelper {
    // Arms `name` to run `ac` after `time` seconds, again and again when `isLoop`; arming a name
    // that exists restarts its count with the new values. A NaN delay throws ArgumentException.
    public void StartDelayFunc(string name, bool isLoop, float time, Action ac) {
      if (name == null) throw new ArgumentNullException("name");
      NativeStartDelayFunc(name, isLoop, time, ac);
    }

    // Stops `name` (its record stays); a name never armed is ignored.
    public void StopDelayFunc(string name) {
      if (name == null) throw new ArgumentNullException("name");
      NativeStopDelayFunc(name);
    }

    // A routine that waits `time` seconds of scaled time, then runs `ac` if set; not started.
    public IEnumerator DelayFunc(float time, Action ac) {
      yield return new Engine.WaitForSeconds(time);
      if (ac != null) ac();
    }

    // Starts `routine` on the helper.
    public void DoCoroutine(IEnumerator routine) {
      if (routine == null) throw new ArgumentNullException("routine");
      NativeDoCoroutine(routine);
    }

    // GETs `path` on the helper; `ac` receives the whole body. A failed request is logged as a
    // warning, and `ac` is not called.
    public void LoadBytes(string path, Action<byte[]> ac) {
      if (path == null) throw new ArgumentNullException("path");
      NativeLoadBytes(path, ac == null ? (Action)null : () => ac(NativeDeliveredBytes()));
    }
  }
}
