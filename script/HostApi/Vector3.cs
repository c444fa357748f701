// The engine's 3D vector, held by value; its operations run natively (Vector3Binder).
using System;
using System.Runtime.InteropServices;

namespace Engine {
  [StructLayout(LayoutKind.Sequential)]
  public partial struct Vector3 : IEquatable<Vector3> {
    public float x, y, z;

    public Vector3(float x, float y, float z) { this.x = x; this.y = y; this.z = z; }
    public Vector3(float x, float y) : this(x, y, 0f) {}

    public static Vector3 Zero { get { return new Vector3(0f, 0f, 0f); } }
    public static Vector3 One { get { return new Vector3(1f, 1f, 1f); } }
    public static Vector3 Up { get { return new Vector3(0f, 1f, 0f); } }
    public static Vector3 Down { get { return new Vector3(0f, -1f, 0f); } }
    public static Vector3 Left { get { return new Vector3(-1f, 0f, 0f); } }
    public static Vector3 Right { get { return new Vector3(1f, 0f, 0f); } }
    public static Vector3 Forward { get { return new Vector3(0f, 0f, 1f); } }
    public static Vector3 Back { get { return new Vector3(0f, 0f, -1f); } }

    public float Magnitude { get { return Vector3Binder.Magnitude(ref this); } }
    public float SqrMagnitude { get { return Vector3Binder.SqrMagnitude(ref this); } }
    public Vector3 Normalized { get { Vector3 r; Vector3Binder.Normalized(ref this, out r); return r; } }

    // Makes this vector unit length (zero when it is too short).
    public void Normalize() { Vector3Binder.Normalize(ref this); }

    public static Vector3 operator +(Vector3 a, Vector3 b) { Vector3 r; Vector3Binder.Add(ref a, ref b, out r); return r; }
    public static Vector3 operator -(Vector3 a, Vector3 b) { Vector3 r; Vector3Binder.Subtract(ref a, ref b, out r); return r; }
    public static Vector3 operator -(Vector3 a) { Vector3 r; Vector3Binder.Negate(ref a, out r); return r; }
    public static Vector3 operator *(Vector3 a, float d) { Vector3 r; Vector3Binder.Multiply(ref a, d, out r); return r; }
    public static Vector3 operator *(float d, Vector3 a) { Vector3 r; Vector3Binder.Multiply(ref a, d, out r); return r; }
    public static Vector3 operator /(Vector3 a, float d) { Vector3 r; Vector3Binder.Divide(ref a, d, out r); return r; }
    public static bool operator ==(Vector3 a, Vector3 b) { return Vector3Binder.AreEqual(ref a, ref b); }
    public static bool operator !=(Vector3 a, Vector3 b) { return !Vector3Binder.AreEqual(ref a, ref b); }

    public static Vector3 Normalize(Vector3 v) { Vector3 r; Vector3Binder.Normalized(ref v, out r); return r; }
    public static float Dot(Vector3 a, Vector3 b) { return Vector3Binder.Dot(ref a, ref b); }
    public static float Distance(Vector3 a, Vector3 b) { return Vector3Binder.Distance(ref a, ref b); }
    public static Vector3 Cross(Vector3 a, Vector3 b) { Vector3 r; Vector3Binder.Cross(ref a, ref b, out r); return r; }

    public bool Equals(Vector3 other) { return this == other; }
    public override bool Equals(object other) { return other is Vector3 && this == (Vector3)other; }
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2); }
    public override string ToString() { return "(" + x.ToString("F2") + ", " + y.ToString("F2") + ", " + z.ToString("F2") + ")"; }
  }
}
