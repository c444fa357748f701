// UtilityScript's scene-object operations, GetComponent for each kind the engine carries.
using System;
using Common;
using Engine;
using Tavrel;

namespace Reach {
  public static class RowsScene {
    const string Op = "static operation";

    public static void Add(Table t) {
      t.Row("UtilityScript", "NewSceneObj", Op, () => {
        if (UtilityScript.NewSceneObj("ReachScene").name != "ReachScene") throw new Exception("wrong name");
      });
      t.Row("UtilityScript", "GetUIEmptyObj", Op, () => {
        RectTransform r = UtilityScript.GetUIEmptyObj("ReachPanel", Root());
        if (r.parent != Root()) throw new Exception("not under its parent");
      });
      t.Row("UtilityScript", "GetSceneObject", Op, () => {
        if (UtilityScript.GetSceneObject("ReachPanel", Root()) == null) throw new Exception("the panel is not found");
      });
      t.Row("UtilityScript", "InitstanceObj", Op, () => {
        GameObject copy = UtilityScript.InitstanceObj(Panel().gameObject, true);
        if (copy == Panel().gameObject) throw new Exception("not a copy");
      });
      t.Row("UtilityScript", "SetParent2D", Op, () => {
        RectTransform r = UtilityScript.GetUIEmptyObj("ReachMoved", null);
        UtilityScript.SetParent2D(r, Panel(), true);
        if (r.parent != Panel()) throw new Exception("not placed");
      });
      t.Row("UtilityScript", "Setparent2D", Op, () => {
        RectTransform r = UtilityScript.Setparent2D(new GameObject("ReachPlain"), Panel(), true, true);
        if (r.parent != Panel()) throw new Exception("not placed");
      });

      // Each kind on an object of its own below the panel, so no two kinds meet on one object.
      Kind<Image>(t, "Image");
      Kind<Canvas>(t, "Canvas");
      Kind<CanvasScaler>(t, "CanvasScaler");
      Kind<GraphicRaycaster>(t, "GraphicRaycaster");
      Kind<Text>(t, "Text");
      Kind<ButtonExtend>(t, "ButtonExtend");
      Kind<RectTransform>(t, "RectTransform");
      Kind<Button>(t, "Button");
      Kind<ScrollRect>(t, "ScrollRect");
      Kind<InputField>(t, "InputField");
      Kind<Slider>(t, "Slider");
      Kind<SliderExtend>(t, "SliderExtend");
      Kind<Transform>(t, "Transform");
      Kind<Animator>(t, "Animator");
      Kind<CanvasGroupNew>(t, "CanvasGroupNew");
      Kind<Toggle>(t, "Toggle");
      Kind<ButtonExtend2>(t, "ButtonExtend2");
      Kind<TextExtend>(t, "TextExtend");
      Kind<RawImage>(t, "RawImage");
      t.Row("UtilityScript", "GetComponent<MaskableGraphic>", Op, () => {
        // A base kind: found on an object that has a graphic, never added.
        UtilityScript.GetUIEmptyObj("ReachMaskable", Panel()).gameObject.AddComponent<Image>();
        if (UtilityScript.GetComponent<MaskableGraphic>("ReachMaskable", Panel()) == null) throw new Exception("the image is not found");
      });

      t.Row("UtilityScript", "GetComponentsInChildren<Toggle>", Op, () => {
        RectTransform group = UtilityScript.GetUIEmptyObj("ReachToggles", Panel());
        UtilityScript.GetUIEmptyObj("A", group).gameObject.AddComponent<Toggle>();
        UtilityScript.GetUIEmptyObj("B", group).gameObject.AddComponent<Toggle>();
        Toggle[] found = UtilityScript.GetComponentsInChildren<Toggle>("ReachToggles", Panel());
        if (found.Length != 2 || found[0].name != "A" || found[1].name != "B") throw new Exception("found " + found.Length + " toggles");
      });
      t.Row("UtilityScript", "RegisterBtn", Op, () => {
        UtilityScript.RegisterBtn(UtilityScript.GetComponent<Button>("ReachButton", Panel()), () => {});
      });
      t.Row("UtilityScript", "RegisterToggle", Op, () => {
        UtilityScript.RegisterToggle(UtilityScript.GetComponent<Toggle>("ReachToggle", Panel()), on => {});
      });
      t.Row("UtilityScript", "StrToColor", Op, () => {
        Color c = UtilityScript.StrToColor("FF0000", 0.5f);
        if (c != new Color(1f, 0f, 0f, 0.5f)) throw new Exception("gave " + c);
      });
    }

    static Transform root;
    static Transform Root() {
      if (root == null) root = new GameObject("ReachSceneRoot", typeof(RectTransform)).transform;
      return root;
    }
    internal static Transform Panel() { return Root().Find("ReachPanel") ?? UtilityScript.GetUIEmptyObj("ReachPanel", Root()); }

    // GetComponent of one kind: added once on a new object, then the same one found again.
    static void Kind<T>(Table t, string name) where T : Component {
      t.Row("UtilityScript", "GetComponent<" + name + ">", Op, () => {
        string path = "Reach" + name;
        UtilityScript.GetUIEmptyObj(path, Panel());
        T first = UtilityScript.GetComponent<T>(path, Panel());
        if (first == null) throw new Exception("no " + name + " was added");
        if (!(first is T)) throw new Exception("a " + first.GetType().Name + " came back");
        if (!object.ReferenceEquals(UtilityScript.GetComponent<T>(path, Panel()), first)) throw new Exception("a second call gave another " + name);
      });
    }
  }
}
