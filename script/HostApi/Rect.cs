// A rectangle by its lower-left corner and size, held by value: it crosses to native members as
// it stands, like the vectors.
using System;
using System.Runtime.InteropServices;

namespace Engine {
  [StructLayout(LayoutKind.Sequential)]
  public partial struct Rect : IEquatable<Rect> {
    public float x, y, width, height;

    public Rect(float x, float y, float width, float height) { this.x = x; this.y = y; this.width = width; this.height = height; }

    public float xMax { get { return x + width; } }
    public float yMax { get { return y + height; } }
    public bool Contains(Vector2 p) { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }

    public static bool operator ==(Rect p, Rect q) { return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height; }
    public static bool operator !=(Rect p, Rect q) { return !(p == q); }

    public bool Equals(Rect other) { return this == other; }
    public override bool Equals(object other) { return other is Rect && this == (Rect)other; }
    public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (width.GetHashCode() >> 2) ^ (height.GetHashCode() >> 1); }
    public override string ToString() {
      return "(x:" + x.ToString("F2") + ", y:" + y.ToString("F2") + ", width:" + width.ToString("F2") + ", height:" + height.ToString("F2") + ")";
    }
  }
}
