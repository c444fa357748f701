// A colour as four floats (red, green, blue, alpha, each 0 to 1 in normal use), held by value:
// it crosses to native members as it stands, like the vectors.
using System;
using System.Runtime.InteropServices;

namespace Engine {
  [StructLayout(LayoutKind.Sequential)]
  public partial struct Color : IEquatable<Color> {
    public float r, g, b, a;

    public Color(float r, float g, float b, float a) { this.r = r; this.g = g; this.b = b; this.a = a; }
    public Color(float r, float g, float b) : this(r, g, b, 1f) {}

    public static Color White { get { return new Color(1f, 1f, 1f, 1f); } }
    public static Color Black { get { return new Color(0f, 0f, 0f, 1f); } }
    public static Color Clear { get { return new Color(0f, 0f, 0f, 0f); } }
    public static Color Red { get { return new Color(1f, 0f, 0f, 1f); } }
    public static Color Green { get { return new Color(0f, 1f, 0f, 1f); } }
    public static Color Blue { get { return new Color(0f, 0f, 1f, 1f); } }

    // Each channel from a toward b by t (not clamped).
    public static Color Lerp(Color a, Color b, float t) {
      return new Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    }

    public static bool operator ==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
    public static bool operator !=(Color x, Color y) { return !(x == y); }

    public bool Equals(Color other) { return this == other; }
    public override bool Equals(object other) { return other is Color && this == (Color)other; }
    public override int GetHashCode() { return r.GetHashCode() ^ (g.GetHashCode() << 2) ^ (b.GetHashCode() >> 2) ^ (a.GetHashCode() >> 1); }
    public override string ToString() {
      return "RGBA(" + r.ToString("F3") + ", " + g.ToString("F3") + ", " + b.ToString("F3") + ", " + a.ToString("F3") + ")";
    }
  }
}
