// The few ways the workout screen draws, on the host's interface components: rectangles placed
// on a 1920x1080 canvas, filled or with a gradient, texts with letter spacing, groups that
// fade together, a perspective tilt and the tweens that move them. Each helper is a thin use of
// the host members; the screen (WorkoutScreen.cs) says what goes where.
using Common;
using Engine;
using Tavrel;

namespace HotFixDomain {
  public static class Hud {
    public static Color Rgb(int hex, float alpha = 1f) {
      return new Color(((hex >> 16) & 255) / 255f, ((hex >> 8) & 255) / 255f, (hex & 255) / 255f, alpha);
    }

    static Color32 Rgb32(int hex) { return new Color32((byte)((hex >> 16) & 255), (byte)((hex >> 8) & 255), (byte)(hex & 255), 255); }

    // A rectangle under `parent`: centred on its anchor point (x, y in 0..1 of the parent),
    // moved by `offset` and `size` big.
    public static RectTransform Box(string name, Transform parent, float anchorX, float anchorY, Vector2 offset, Vector2 size) {
      RectTransform box = UtilityScript.GetUIEmptyObj(name, parent);
      box.anchorMin = new Vector2(anchorX, anchorY);
      box.anchorMax = new Vector2(anchorX, anchorY);
      box.pivot = new Vector2(0.5f, 0.5f);
      box.sizeDelta = size;
      box.anchoredPosition = offset;
      return box;
    }

    // A rectangle that covers its parent.
    public static RectTransform Cover(string name, Transform parent) {
      RectTransform box = UtilityScript.GetUIEmptyObj(name, parent);
      box.anchorMin = new Vector2(0f, 0f);
      box.anchorMax = new Vector2(1f, 1f);
      box.sizeDelta = new Vector2(0f, 0f);
      box.anchoredPosition = new Vector2(0f, 0f);
      return box;
    }

    public static Image Fill(RectTransform box, Color color) {
      Image image = UtilityScript.GetComponent<Image>("self", box);
      image.color = color;
      return image;
    }

    public enum Run { LeftToRight, BottomToTop }

    // Bands of colour from the first to the last. The engine's quads start at their lower-left
    // corner, so the gradient's directions run a quarter turn from their names: TopToBottom
    // goes left to right, LeftToRight bottom to top.
    public static GradientUI2 Gradient(Graphic graphic, Run run, params int[] colours) {
      GradientUI2 gradient = graphic.gameObject.AddComponent<GradientUI2>();
      gradient.GradientDir = run == Run.LeftToRight ? GradientUI2.EGradientDir.TopToBottom : GradientUI2.EGradientDir.LeftToRight;
      Recolour(gradient, colours);
      return gradient;
    }

    public static void Recolour(GradientUI2 gradient, params int[] colours) {
      var array = new Color32[colours.Length];
      for (int i = 0; i < colours.Length; ++i) array[i] = Rgb32(colours[i]);
      gradient.ColorArray = array;
    }

    // A text filling `box`; `spacing` widens the gap between its letters.
    public static Text Label(RectTransform box, string text, int size, Color color, TextAnchor alignment, float spacing = 0f) {
      Text label = UtilityScript.GetComponent<Text>("self", box);
      label.text = text;
      label.fontSize = size;
      label.color = color;
      label.alignment = alignment;
      if (spacing != 0f) {
        TextExtend letters = UtilityScript.GetComponent<TextExtend>("self", box);
        letters.fSpacing = spacing;
        // The spacing restarts after this many glyphs; every text here is one row.
        letters.RowWordCount = 256;
      }
      return label;
    }

    // The box and everything below it fade together; made once the box's graphics exist.
    public static CanvasGroupNew Group(RectTransform box, float alpha) {
      CanvasGroupNew group = UtilityScript.GetComponent<CanvasGroupNew>("self", box);
      group.Alpha = alpha;
      return group;
    }

    // Turned out of the screen's plane about its vertical axis, drawn in perspective: the near
    // edge larger, the far one smaller. Put on before a gradient, which then colours the grid
    // the perspective draws.
    public static void Tilt(Graphic graphic, float degrees) {
      graphic.transform.localRotation = Quaternion.Euler(0f, degrees, 0f);
      Perspective(graphic);
    }

    // Drawn in perspective as its parent is turned.
    public static void Perspective(Graphic graphic) {
      UiPerspFx perspective = graphic.gameObject.AddComponent<UiPerspFx>();
      perspective.subdivision = 1;
      perspective.perspectiveScale = PerspectiveScale;
    }

    // Per unit of depth; a 440-wide face turned by 18 degrees changes size by about a tenth.
    const float PerspectiveScale = 0.0015f;

    // Grows to `scale` and settles back, as a score does when it rises.
    public static void Pop(Transform target, float scale, float seconds) {
      target.localScale = new Vector3(scale, scale, 1f);
      UtilityScript.SetTweenEase(UtilityScript.DOScale(target, 1f, seconds), Ease.OutBack);
    }

    // From `from` times its size down to its own size, as a target's ring closes on its beat.
    public static void Close(Transform ring, float from, float seconds) {
      ring.localScale = new Vector3(from, from, 1f);
      UtilityScript.SetTweenEase(UtilityScript.DOScale(ring, 1f, seconds), Ease.Linear);
    }

    public static void Fade(CanvasGroupNew group, float from, float to, float seconds) {
      group.Alpha = from;
      UtilityScript.TweenTo(value => group.Alpha = value, from, to, seconds, null);
    }

    public static void Tint(Graphic graphic, Color to, float seconds) { UtilityScript.DOColor(graphic, to, seconds); }
  }
}
