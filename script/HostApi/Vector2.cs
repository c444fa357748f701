// The engine's 2D vector, held by value; its operations run natively (Vector2Binder).
using System;
using System.Runtime.InteropServices;

namespace Engine {
  [StructLayout(LayoutKind.Sequential)]
  public partial struct Vector2 : IEquatable<Vector2> {
    public float x, y;

    public Vector2(float x, float y) { this.x = x; this.y = y; }

    public static Vector2 Zero { get { return new Vector2(0f, 0f); } }
    public static Vector2 One { get { return new Vector2(1f, 1f); } }

    public float Magnitude { get { return Vector2Binder.Magnitude(ref this); } }
    public float SqrMagnitude { get { return Vector2Binder.SqrMagnitude(ref this); } }
    public Vector2 Normalized { get { Vector2 r; Vector2Binder.Normalized(ref this, out r); return r; } }

    public static Vector2 operator +(Vector2 a, Vector2 b) { Vector2 r; Vector2Binder.Add(ref a, ref b, out r); return r; }
    public static Vector2 operator -(Vector2 a, Vector2 b) { Vector2 r; Vector2Binder.Subtract(ref a, ref b, out r); return r; }
    public static Vector2 operator -(Vector2 a) { Vector2 r; Vector2Binder.Negate(ref a, out r); return r; }
    public static Vector2 operator *(Vector2 a, float d) { Vector2 r; Vector2Binder.Multiply(ref a, d, out r); return r; }
    public static Vector2 operator *(float d, Vector2 a) { Vector2 r; Vector2Binder.Multiply(ref a, d, out r); return r; }
    public static Vector2 operator /(Vector2 a, float d) { Vector2 r; Vector2Binder.Divide(ref a, d, out r); return r; }
    public static bool operator ==(Vector2 a, Vector2 b) { return Vector2Binder.AreEqual(ref a, ref b); }
    public static bool operator !=(Vector2 a, Vector2 b) { return !Vector2Binder.AreEqual(ref a, ref b); }

    // To and from the 3D vector: z is dropped, or set to 0.
    public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }
    public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0f); }

    public static float Dot(Vector2 a, Vector2 b) { return Vector2Binder.Dot(ref a, ref b); }
    public static float Distance(Vector2 a, Vector2 b) { return Vector2Binder.Distance(ref a, ref b); }

    public bool Equals(Vector2 other) { return this == other; }
    public override bool Equals(object other) { return other is Vector2 && this == (Vector2)other; }
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2); }
    public override string ToString() { return "(" + x.ToString("F2") + ", " + y.ToString("F2") + ")"; }
  }
}
