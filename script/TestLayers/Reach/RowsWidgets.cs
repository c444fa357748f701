// The tween facade's and the project's interface components' members.
using System;
using Common;
using Engine;
using Tavrel;

namespace Reach {
  public static class RowsWidgets {
    static GameObject Made(string name, params Type[] components) {
      return new GameObject("reach " + name, components);
    }

    static void Same(object expected, object actual, string what) {
      if (!ReferenceEquals(expected, actual)) throw new Exception(what + " gave another handle");
    }

    public static void Add(Table t) {
      GameObject panel = Made("tween panel", typeof(RectTransform), typeof(Image));
      RectTransform rect = (RectTransform)panel.transform;
      Image image = panel.GetComponent<Image>();

      t.Row("UtilityScript", "TweenTo", "static operation", () => {
        UtilityScript.TweenTo(v => {}, 0f, 1f, 0.1f, () => {});
        UtilityScript.TweenTo(() => Vector3.Zero, v => {}, Vector3.One, 0.1f);
      });
      t.Row("UtilityScript", "SetTweenEase(Tweener)", "static operation", () => {
        Tweener tw = UtilityScript.DOScale(rect, 2f, 0.1f);
        Same(tw, UtilityScript.SetTweenEase(tw, Ease.InOutQuad), "SetTweenEase");
      });
      t.Row("UtilityScript", "SetTweenEase(Sequence)", "static operation", () => {
        Sequence s = Tween.Sequence();
        Same(s, UtilityScript.SetTweenEase(s, Ease.Linear), "SetTweenEase");
      });
      t.Row("UtilityScript", "DOAnchorPos", "static operation", () => UtilityScript.DOAnchorPos(rect, new Vector2(10f, 20f), 0.1f));
      t.Row("UtilityScript", "DOAnchorPosX", "static operation", () => UtilityScript.DOAnchorPosX(rect, 10f, 0.1f));
      t.Row("UtilityScript", "DOAnchorPosY", "static operation", () => UtilityScript.DOAnchorPosY(rect, 20f, 0.1f, true));
      t.Row("UtilityScript", "DOScale", "static operation", () => {
        UtilityScript.DOScale(rect, new Vector3(2f, 2f, 1f), 0.1f);
        UtilityScript.DOScale(rect, 1.5f, 0.1f);
      });
      t.Row("UtilityScript", "DOLocalMove", "static operation", () => UtilityScript.DOLocalMove(rect, new Vector3(1f, 2f, 3f), 0.1f));
      t.Row("UtilityScript", "DOLocalMoveX", "static operation", () => UtilityScript.DOLocalMoveX(rect, 1f, 0.1f));
      t.Row("UtilityScript", "DOLocalMoveY", "static operation", () => UtilityScript.DOLocalMoveY(rect, 2f, 0.1f));
      t.Row("UtilityScript", "DOShakePosition", "static operation", () => {
        UtilityScript.DOShakePosition(rect, 0.1f, 5f);
        UtilityScript.DOShakePosition(rect, 0.1f, new Vector3(5f, 5f, 0f), 10, 90f, false);
      });
      t.Row("UtilityScript", "DOColor", "static operation", () => UtilityScript.DOColor(image, Color.Red, 0.1f).OnComplete(() => {}));

      t.Row("GradientUI2", "ColorArray", "property (set)", () => {
        GradientUI2 g = Made("gradient", typeof(RectTransform), typeof(Image)).AddComponent<GradientUI2>();
        g.ColorArray = new Color32[] { new Color32(255, 0, 0, 255), new Color32(0, 0, 255, 255) };
      });
      t.Row("GradientUI2", "GradientDir", "property (set)", () => {
        GradientUI2 g = Made("gradient dir", typeof(RectTransform), typeof(Image)).AddComponent<GradientUI2>();
        g.GradientDir = GradientUI2.EGradientDir.LeftToRight;
        if (g.GradientDir != GradientUI2.EGradientDir.LeftToRight) throw new Exception("the direction did not stay");
      });

      GameObject buttons = Made("buttons", typeof(RectTransform), typeof(Image));
      t.Row("ButtonExtend", "AC_OnPointerEnter", "field (get, set)", () => {
        ButtonExtend b = buttons.AddComponent<ButtonExtend>();
        Action enter = () => {};
        b.AC_OnPointerEnter = enter;
        if (b.AC_OnPointerEnter != enter) throw new Exception("the action read back is another");
        b.AC_OnPointerEnter = b.AC_OnPointerEnter;
      });
      t.Row("ButtonExtend", "AC_OnPointerExit", "field (get, set)", () => {
        ButtonExtend b = buttons.GetComponent<ButtonExtend>() ?? buttons.AddComponent<ButtonExtend>();
        b.AC_OnPointerExit = () => {};
        b.AC_OnPointerExit = b.AC_OnPointerExit;
      });
      t.Row("ButtonExtend2", "OnClickAC", "field (get, set)", () => {
        ButtonExtend2 b = Made("button2", typeof(RectTransform), typeof(Image)).AddComponent<ButtonExtend2>();
        Action click = () => {};
        b.OnClickAC = click;
        if (b.OnClickAC != click) throw new Exception("the action read back is another");
        b.OnClickAC = null;
        if (b.OnClickAC != null) throw new Exception("null did not clear the action");
      });
      GameObject slider = Made("slider", typeof(RectTransform));
      t.Row("SliderExtend", "EndDragAC", "field (get, set)", () => {
        SliderExtend s = slider.AddComponent<SliderExtend>();
        s.EndDragAC = () => {};
        s.EndDragAC = s.EndDragAC;
      });
      t.Row("SliderExtend", "IsSendCallBack", "field (get, set)", () => {
        SliderExtend s = slider.GetComponent<SliderExtend>() ?? slider.AddComponent<SliderExtend>();
        s.IsSendCallBack = !s.IsSendCallBack;
        if (!s.IsSendCallBack) throw new Exception("the flag did not stay");
      });
    }
  }
}
