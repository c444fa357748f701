// The engine's rotation (a unit quaternion), held by value; its operations run natively
// (QuaternionBinder). Euler angles are in degrees, applied about z, then x, then y.
using System;
using System.Runtime.InteropServices;

namespace Engine {
  [StructLayout(LayoutKind.Sequential)]
  public partial struct Quaternion : IEquatable<Quaternion> {
    public float x, y, z, w;

    public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }

    public static Quaternion Identity { get { return new Quaternion(0f, 0f, 0f, 1f); } }

    public Vector3 EulerAngles { get { Vector3 r; QuaternionBinder.EulerAngles(ref this, out r); return r; } }

    public static Quaternion operator *(Quaternion a, Quaternion b) { Quaternion r; QuaternionBinder.Multiply(ref a, ref b, out r); return r; }
    public static Vector3 operator *(Quaternion q, Vector3 v) { Vector3 r; QuaternionBinder.Rotate(ref q, ref v, out r); return r; }
    public static bool operator ==(Quaternion a, Quaternion b) { return QuaternionBinder.AreEqual(ref a, ref b); }
    public static bool operator !=(Quaternion a, Quaternion b) { return !QuaternionBinder.AreEqual(ref a, ref b); }

    public static float Dot(Quaternion a, Quaternion b) { return QuaternionBinder.Dot(ref a, ref b); }
    public static float Angle(Quaternion a, Quaternion b) { return QuaternionBinder.Angle(ref a, ref b); }
    public static Quaternion Euler(float x, float y, float z) { Quaternion r; QuaternionBinder.Euler(x, y, z, out r); return r; }
    public static Quaternion Euler(Vector3 angles) { return Euler(angles.x, angles.y, angles.z); }
    public static Quaternion Slerp(Quaternion a, Quaternion b, float t) { Quaternion r; QuaternionBinder.Slerp(ref a, ref b, t, out r); return r; }

    public bool Equals(Quaternion other) { return this == other; }
    public override bool Equals(object other) { return other is Quaternion && this == (Quaternion)other; }
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1); }
    public override string ToString() { return "(" + x.ToString("F3") + ", " + y.ToString("F3") + ", " + z.ToString("F3") + ", " + w.ToString("F3") + ")"; }
  }
}
