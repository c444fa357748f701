// The drawn parts of the interface as the game layer sees them: a graphic's colour, images
// (sprite, fill, type), raw images (texture, uvRect), texts, and the textures and sprites they
// draw. Textures and sprites are held by the host while their wrapper lives: each read of
// image.sprite or rawImage.texture gives a wrapper of its own, which lets the host's hold go
// when the collector takes it. A setting out of its range throws ArgumentOutOfRangeException.
using System;

namespace Engine {
  public partial class Graphic {
    public Color color {
      get { Color c; NativeColor(id, out c); return c; }
      set { NativeSetColor(id, ref value); }
    }
    public bool raycastTarget { get { return NativeRaycastTarget(id); } set { NativeSetRaycastTarget(id, value); } }

    // Fades the drawn colour (not the graphic's own colour) over `duration` seconds.
    public void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
      NativeCrossFadeAlpha(id, alpha, duration, ignoreTimeScale);
    }
    public void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha) {
      NativeCrossFadeColor(id, ref targetColor, duration, ignoreTimeScale, useAlpha);
    }
    // Makes the rectangle the graphic's natural size (an image's sprite, a raw image's texture).
    public void SetNativeSize() { NativeSetNativeSize(id); }
  }

  public partial class Image {
    public enum Type { Simple = 0, Sliced = 1, Filled = 2 }
    public enum FillMethod { Horizontal = 0, Vertical = 1 }

    // Null draws plain white.
    public Sprite sprite {
      get { return AsKind<Sprite>(NativeSprite(id)); }
      set { NativeSetSprite(id, RefOrZero(value)); }
    }
    // Clamped to 0..1.
    public float fillAmount { get { return NativeFillAmount(id); } set { NativeSetFillAmount(id, value); } }
    public Type type { get { return (Type)NativeType(id); } set { NativeSetType(id, (int)value); } }
    public bool preserveAspect { get { return NativePreserveAspect(id); } set { NativeSetPreserveAspect(id, value); } }
    public FillMethod fillMethod { get { return (FillMethod)NativeFillMethod(id); } set { NativeSetFillMethod(id, (int)value); } }
    // 0: from the left or bottom, 1: from the right or top.
    public int fillOrigin { get { return NativeFillOrigin(id); } set { NativeSetFillOrigin(id, value); } }
  }

  public partial class RawImage {
    public Texture texture {
      get { return AsKind<Texture>(NativeTexture(id)); }
      set { NativeSetTexture(id, RefOrZero(value)); }
    }
    // The part of the texture drawn, in texture coordinates (0..1).
    public Rect uvRect {
      get { Rect r; NativeUvRect(id, out r); return r; }
      set { NativeSetUvRect(id, ref value); }
    }
  }

  public enum TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight }

  public partial class Text {
    public string text {
      get { return NativeText(id); }
      set { NativeSetText(id, value ?? ""); }
    }
    public int fontSize { get { return NativeFontSize(id); } set { NativeSetFontSize(id, value); } }
    public TextAnchor alignment { get { return (TextAnchor)NativeAlignment(id); } set { NativeSetAlignment(id, (int)value); } }
    public float lineSpacing { get { return NativeLineSpacing(id); } set { NativeSetLineSpacing(id, value); } }
    public float preferredWidth { get { return NativePreferredWidth(id); } }
    public float preferredHeight { get { return NativePreferredHeight(id); } }
  }

  public partial class Texture {
    public int width { get { return NativeWidth(id); } }
    public int height { get { return NativeHeight(id); } }
    // The texture's own name (a texture is no scene object).
    public new string name {
      get { return NativeTextureName(id); }
      set {
        if (value == null) throw new ArgumentNullException("value");
        NativeSetTextureName(id, value);
      }
    }

    // The host holds the texture for this wrapper until the collector takes the wrapper.
    ~Texture() { NativeRelease(id); }

    // Textures and sprites the host holds for the layer (for leak checks).
    internal static long LiveCount { get { return NativeLiveCount(); } }
  }

  public partial class Texture2D {
    // A new texture of this size, every pixel transparent black; 1 to 8192 pixels a side.
    public Texture2D(int width, int height) : base(NativeCreate(width, height)) { Remember(this); }
  }

  public partial class Sprite {
    // A sprite over the part `rect` of the texture (in pixels from its lower-left corner), with
    // its pivot as a fraction of the rectangle.
    public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit) {
      return AsKind<Sprite>(NativeCreate(RefOf(texture, "texture"), ref rect, ref pivot, pixelsPerUnit));
    }
    public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot) { return Create(texture, rect, pivot, 100f); }

    public Texture2D texture { get { return AsKind<Texture2D>(NativeTexture(id)); } }
    public Rect rect { get { Rect r; NativeRect(id, out r); return r; } }
    public Vector2 pivot { get { Vector2 p; NativePivot(id, out p); return p; } }
    public float pixelsPerUnit { get { return NativePixelsPerUnit(id); } }

    ~Sprite() { Texture.NativeRelease(id); }
  }
}
