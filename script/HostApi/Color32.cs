// A colour of 8 bits a channel (red, green, blue, alpha), held by value: it crosses to native
// members as it stands, like the vectors.
using System;
using System.Runtime.InteropServices;

namespace Engine {
  [StructLayout(LayoutKind.Sequential)]
  public partial struct Color32 : IEquatable<Color32> {
    public byte r, g, b, a;

    public Color32(byte r, byte g, byte b, byte a) { this.r = r; this.g = g; this.b = b; this.a = a; }

    // Each channel clamped to 0..1 and scaled to 0..255, rounded.
    public static implicit operator Color32(Color c) {
      return new Color32(Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
    }
    public static implicit operator Color(Color32 c) { return new Color(c.r / 255f, c.g / 255f, c.b / 255f, c.a / 255f); }

    static byte Channel(float v) { return (byte)Math.Round((v < 0f ? 0f : v > 1f ? 1f : v) * 255f, MidpointRounding.ToEven); }

    public static bool operator ==(Color32 x, Color32 y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
    public static bool operator !=(Color32 x, Color32 y) { return !(x == y); }

    public bool Equals(Color32 other) { return this == other; }
    public override bool Equals(object other) { return other is Color32 && this == (Color32)other; }
    public override int GetHashCode() { return (r << 24) | (g << 16) | (b << 8) | a; }
    public override string ToString() { return "RGBA(" + r + ", " + g + ", " + b + ", " + a + ")"; }
  }
}
