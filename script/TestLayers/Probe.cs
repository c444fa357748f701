// Probes for the script-domain facility: calls of every argument type, delegates, the value
// binders, and objects for the message and async adaptors.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Text;
using Engine;

namespace Probe {
  public static class Calls {
    public static int Add(int a, int b) { return a + b; }
    public static long Twice(long v) { return v * 2; }
    public static float Scale(float v, double by) { return (float)(v * by); }
    public static bool Not(bool v) { return !v; }
    public static string Greet(string name) { return "你好, " + name; }
    public static int Length(string text) { return text == null ? -1 : text.Length; }
    public static object Same(object o) { return o; }
    public static int Seven() { return 7; }
    public static void Fail(string message) { throw new ArgumentException(message); }

    public static int Sum7(long stamp, float a, float b, float c, float d, float e, float f) {
      return (int)(stamp + a + b + c + d + e + f);
    }
  }

  public class Counter {
    public int Count;
    public long Total;
    public float Last;
    public double Ratio = 0.5;
    public bool Flag = true;
    public string Label = "counter";
    public static int Instances;

    public Counter() { ++Instances; }
    public void Bump(int by) { Count += by; Total += by; Last = by; }
    public virtual string Kind() { return "counter"; }
  }

  public class LoudCounter : Counter {
    public override string Kind() { return "loud"; }
  }

  public static class Delegates {
    public static readonly List<string> Heard = new List<string>();
    public static Func<int, int> MakeAdder(int n) { return x => x + n; }
    public static Action<string> MakeRecorder() { return text => Heard.Add(text); }
    public static Action MakeThrower() { return () => { throw new InvalidOperationException("delegate failed"); }; }
    public static int HeardCount() { return Heard.Count; }
    public static string HeardAt(int i) { return Heard[i]; }
    public static void Collect() { GC.Collect(); GC.WaitForPendingFinalizers(); GC.Collect(); }
  }

  public static class Values {
    public static Vector3 V3(int op, Vector3 a, Vector3 b, float s) {
      switch (op) {
        case 0: return a + b;
        case 1: return a - b;
        case 2: return a * s;
        case 3: return s * a;
        case 4: return a / s;
        case 5: return -a;
        case 6: return Vector3.Normalize(a);
        case 7: return a.Normalized;
        case 8: { Vector3 c = a; c.Normalize(); return c; }
        case 9: return Vector3.Cross(a, b);
        case 10: return new Vector3(a.x, a.y);
        default: throw new ArgumentOutOfRangeException("op");
      }
    }

    public static float V3Scalar(int op, Vector3 a, Vector3 b) {
      switch (op) {
        case 0: return Vector3.Dot(a, b);
        case 1: return Vector3.Distance(a, b);
        case 2: return a.Magnitude;
        case 3: return a.SqrMagnitude;
        case 4: return a == b ? 1f : 0f;
        case 5: return a != b ? 1f : 0f;
        default: throw new ArgumentOutOfRangeException("op");
      }
    }

    public static Vector2 V2(int op, Vector2 a, Vector2 b, float s) {
      switch (op) {
        case 0: return a + b;
        case 1: return a - b;
        case 2: return a * s;
        case 3: return s * a;
        case 4: return a / s;
        case 5: return -a;
        case 6: return a.Normalized;
        case 7: { Vector3 v = a; v.z = 9f; return v; }
        default: throw new ArgumentOutOfRangeException("op");
      }
    }

    public static float V2Scalar(int op, Vector2 a, Vector2 b) {
      switch (op) {
        case 0: return Vector2.Dot(a, b);
        case 1: return Vector2.Distance(a, b);
        case 2: return a.Magnitude;
        case 3: return a.SqrMagnitude;
        case 4: return a == b ? 1f : 0f;
        default: throw new ArgumentOutOfRangeException("op");
      }
    }

    public static Quaternion Q(int op, Quaternion a, Quaternion b, Vector3 v, float t) {
      switch (op) {
        case 0: return a * b;
        case 1: return Quaternion.Euler(v);
        case 2: return Quaternion.Euler(v.x, v.y, v.z);
        case 3: return Quaternion.Slerp(a, b, t);
        case 4: return Quaternion.Identity;
        default: throw new ArgumentOutOfRangeException("op");
      }
    }

    public static Vector3 QVector(int op, Quaternion q, Vector3 v) {
      switch (op) {
        case 0: return q * v;
        case 1: return q.EulerAngles;
        default: throw new ArgumentOutOfRangeException("op");
      }
    }

    public static float QScalar(int op, Quaternion a, Quaternion b) {
      switch (op) {
        case 0: return Quaternion.Dot(a, b);
        case 1: return Quaternion.Angle(a, b);
        case 2: return a == b ? 1f : 0f;
        default: throw new ArgumentOutOfRangeException("op");
      }
    }

    // Changes its own copy only.
    public static Vector3 Moved(Vector3 v) { v.x += 100f; return v; }
    public static Vector3 Up() { return Vector3.Up; }
  }

  // Messages for the message adaptor; the stream objects are whatever the codec hands over.
  public class FullMessage : ICloneable {
    public object MergedFrom;
    public int Size = 12;
    public void MergeFrom(object input) { MergedFrom = input; Size += 1; }
    public void WriteTo(object output) { ((StringBuilder)output).Append("size=" + Size); }
    public int CalculateSize() { return Size; }
    public object Clone() { return MemberwiseClone(); }
  }

  public class SizeLessMessage : ICloneable {
    public void MergeFrom(object input) {}
    public void WriteTo(object output) {}
    public object Clone() { return this; }
  }

  public class ScriptedBase : EventArgs {}

  public class DerivedSizeLess : ScriptedBase {
    public void MergeFrom(object input) {}
  }

  public class BareSizeLess {
    public void MergeFrom(object input) {}
  }

  // State machines for the async adaptor.
  public class Machine {
    public int Moves;
    public void MoveNext() { ++Moves; }
  }

  public class FullMachine : IAsyncStateMachine {
    public int Moves;
    public IAsyncStateMachine Boxed;
    public void MoveNext() { ++Moves; }
    public void SetStateMachine(IAsyncStateMachine stateMachine) { Boxed = stateMachine; }
    public bool LinkedTo(object other) { return ReferenceEquals(Boxed, other); }
    public override string ToString() { return "machine after " + Moves + " moves"; }
  }
}
