// A layer with routines written in C#: frame waits, timed waits, nesting and a failure.
using System;
using System.Collections;
using Engine;

namespace HotFixDomain {
  public class HFHotFixMgr {
    public int Steps;

    public IEnumerator ThreeFrames() {
      Steps = 1;
      yield return null;
      Steps = 2;
      yield return null;
      Steps = 3;
      yield return null;
      Steps = 4;
    }

    public IEnumerator WaitsSeconds(float seconds) {
      Steps = 1;
      yield return new WaitForSeconds(seconds);
      Steps = 2;
    }

    public IEnumerator WaitsRealSeconds(float seconds) {
      Steps = 1;
      yield return new WaitForSecondsRealtime(seconds);
      Steps = 2;
    }

    public IEnumerator WaitsEndOfFrame() {
      Steps = 1;
      yield return new WaitForEndOfFrame();
      Steps = 2;
    }

    public IEnumerator Outer() {
      Steps = 1;
      yield return Inner();
      Steps = 10;
    }

    IEnumerator Inner() {
      Steps = 2;
      yield return null;
      Steps = 3;
    }

    public IEnumerator Fails() {
      Steps = 1;
      yield return null;
      throw new InvalidOperationException("routine broke");  // the failing line
    }

    public Countdown MakeCountdown(int from) { return new Countdown(from); }
    public NotAnIterator MakeNotAnIterator() { return new NotAnIterator(); }
  }

  // An iterator written by hand, without Reset or IEnumerator.
  public class Countdown {
    int _left;
    public Countdown(int from) { _left = from; }
    public bool MoveNext() { return --_left >= 0; }
    public object Current { get { return _left; } }
    public override string ToString() { return "countdown at " + _left; }
  }

  public class NotAnIterator {}
}
