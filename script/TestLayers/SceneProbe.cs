// A layer that works on the scene through the host interface for the host's scene tests: it
// moves the objects the test made, reads back what the test moved, looks components up by kind
// and by path, registers interface actions, and runs a table of bad arguments, reporting what
// it saw as text.
using System;
using System.Collections.Generic;
using System.Text;
using System.Threading;
using Common;
using Engine;
using Tavrel;
using Object = Engine.Object;

namespace HotFixDomain {
  public class HFHotFixMgr {
    public int Clicks1, Clicks2, ToggleCalls;
    public string ToggleSeen = "";
    Transform held;

    public void Start() {}

    static string F(float v) { return v.ToString("0.###", System.Globalization.CultureInfo.InvariantCulture); }
    static string V(Vector2 v) { return "(" + F(v.x) + "," + F(v.y) + ")"; }
    static string V(Vector3 v) { return "(" + F(v.x) + "," + F(v.y) + "," + F(v.z) + ")"; }
    static string C(Color c) { return "(" + F(c.r) + "," + F(c.g) + "," + F(c.b) + "," + F(c.a) + ")"; }

    static RectTransform Fixture() { return (RectTransform)GameObject.Find("Fixture").transform; }

    // Moves "Fixture" and its child "Child" from the layer.
    public void MoveFromLayer() {
      RectTransform r = Fixture();
      r.anchorMin = new Vector2(0.25f, 0.25f);
      r.anchorMax = new Vector2(0.75f, 0.75f);
      r.pivot = new Vector2(0f, 1f);
      r.sizeDelta = new Vector2(30f, 40f);
      r.anchoredPosition = new Vector2(5f, 6f);
      Transform child = r.Find("Child");
      child.localPosition = new Vector3(1f, 2f, 3f);
      child.localEulerAngles = new Vector3(0f, 0f, 90f);
      child.localScale = new Vector3(2f, 2f, 2f);
      GameObject other = new GameObject("Other");
      other.transform.SetParent(r, false);
      other.transform.SetAsFirstSibling();
      Canvas.ForceUpdateCanvases();
    }

    // Relative moves of "Fixture/Child" (at the origin, unturned): a step along x, a quarter
    // turn about z, a step along its own x (now the world's y) and one along the world's x.
    public string RelativeMoves() {
      Transform child = Fixture().Find("Child");
      child.Translate(1f, 0f, 0f);
      child.Rotate(0f, 0f, 90f);
      child.Translate(1f, 0f, 0f);
      child.Translate(new Vector3(0f, 0f, 2f), Space.World);
      return "right:" + V(child.right) + " canvas:" + child.GetComponentInParent<Canvas>().name +
             " none:" + (child.GetComponentInParent<Toggle>() == null);
    }

    // The settings of "Settings" (camera, canvas, scaler, raycaster, canvas group, animator):
    // what the test set, then the layer's own.
    public string Settings() {
      GameObject go = GameObject.Find("Settings");
      Camera cam = go.GetComponent<Camera>();
      Canvas canvas = go.GetComponent<Canvas>();
      CanvasScaler scaler = go.GetComponent<CanvasScaler>();
      CanvasGroup group = go.GetComponent<CanvasGroup>();
      Animator animator = go.GetComponent<Animator>();
      GraphicRaycaster raycaster = go.GetComponent<GraphicRaycaster>();
      string seen = "depth:" + F(cam.depth) + " size:" + F(cam.orthographicSize) + " order:" + canvas.sortingOrder +
                    " reference:" + V(scaler.referenceResolution) + " mode:" + canvas.renderMode + " alpha:" + F(group.alpha) +
                    " speed:" + F(animator.speed) + " root:" + canvas.isRootCanvas;
      cam.orthographic = true;
      cam.orthographicSize = 4.5f;
      cam.nearClipPlane = 0.1f;
      cam.farClipPlane = 50f;
      cam.depth = -1f;
      cam.fieldOfView = 30f;
      cam.cullingMask = 5;
      cam.backgroundColor = new Color(0.25f, 0.5f, 0.75f, 1f);
      cam.rect = new Rect(0f, 0f, 0.5f, 1f);
      canvas.renderMode = RenderMode.ScreenSpaceCamera;
      canvas.worldCamera = cam;
      canvas.sortingOrder = 9;
      canvas.overrideSorting = true;
      canvas.planeDistance = 10f;
      canvas.scaleFactor = 2f;
      scaler.uiScaleMode = CanvasScaler.ScaleMode.ConstantPixelSize;
      scaler.screenMatchMode = CanvasScaler.ScreenMatchMode.Expand;
      scaler.referenceResolution = new Vector2(1280f, 720f);
      scaler.matchWidthOrHeight = 0.5f;
      scaler.scaleFactor = 1.5f;
      scaler.referencePixelsPerUnit = 50f;
      raycaster.ignoreReversedGraphics = false;
      group.alpha = 0.25f;
      group.interactable = false;
      group.blocksRaycasts = false;
      group.ignoreParentGroups = true;
      animator.speed = 0.5f;
      animator.Play("pulse");
      animator.Play("nothing");
      raycaster.enabled = false;
      return seen + " camera:" + (canvas.worldCamera == cam) + " enabled:" + raycaster.enabled + "/" + raycaster.isActiveAndEnabled +
             " pixels:" + F(cam.pixelRect.width);
    }

    // What the layer reads of what the test moved.
    public string ReadPose() {
      RectTransform r = Fixture();
      Transform child = r.GetChild(r.childCount - 1);
      return "size:" + V(r.sizeDelta) + " anchored:" + V(r.anchoredPosition) + " rect:" + F(r.rect.width) + "x" + F(r.rect.height) +
             " child:" + child.name + " local:" + V(child.localPosition) + " world:" + V(child.position) + " euler:" + V(child.localEulerAngles) +
             " scale:" + V(child.localScale) + " index:" + child.GetSiblingIndex() + " parent:" + child.parent.name;
    }

    // Components by kind: each wrapper is of the object's own kind and the same one each time.
    public string Kinds() {
      List<string> seen = new List<string>();
      GameObject go = new GameObject("Kinds", typeof(RectTransform), typeof(Image));
      seen.Add("transform:" + go.transform.GetType().Name);
      seen.Add("graphic:" + go.GetComponent<Graphic>().GetType().Name);
      seen.Add("same:" + object.ReferenceEquals(go.GetComponent<MaskableGraphic>(), go.GetComponent<Image>()));
      seen.Add("toggle:" + (go.GetComponent<Toggle>() == null ? "none" : "some"));
      seen.Add("bytype:" + go.GetComponent(typeof(Graphic)).GetType().Name + ":" + (go.transform.GetComponent(typeof(Toggle)) == null));
      ButtonExtend added = go.AddComponent<ButtonExtend>();
      seen.Add("button:" + go.GetComponent<Button>().GetType().Name + ":" + object.ReferenceEquals(go.GetComponent<Selectable>(), added));
      seen.Add("behaviours:" + go.GetComponents<Behaviour>().Length);
      GameObject made = GameObject.Find("Fixture");
      seen.Add("effect:" + made.GetComponent<BaseMeshEffect>().GetType().Name);
      seen.Add("display:" + made.GetComponentInChildren<Graphic>(true).GetType().Name);
      GameObject shelf = GameObject.Find("Shelf");
      seen.Add("hidden:" + (shelf.GetComponentInChildren<Toggle>() == null ? "none" : "some") + "/" +
               (shelf.GetComponentInChildren<Toggle>(true) == null ? "none" : "some"));
      return string.Join(" ", seen.ToArray());
    }

    // UtilityScript's lookups by path below "Fixture".
    public string Lookups() {
      Transform f = Fixture();
      List<string> seen = new List<string>();
      CanvasGroup self = UtilityScript.GetComponent<CanvasGroup>("SeLf", f);
      seen.Add("self:" + (self.gameObject.name == "Fixture") + ":" + object.ReferenceEquals(self, UtilityScript.GetComponent<CanvasGroup>("self", f)));
      seen.Add("missing:" + (UtilityScript.GetComponent<CanvasGroup>("No/Such", f) == null));
      seen.Add("object:" + UtilityScript.GetSceneObject("Child", f).name);
      seen.Add("noobject:" + (UtilityScript.GetSceneObject("Child/Nothing", f) == null));
      Toggle[] toggles = UtilityScript.GetComponentsInChildren<Toggle>("", f);
      string names = "";
      foreach (Toggle t in toggles) names += t.name + ",";
      seen.Add("toggles:" + names);
      seen.Add("notoggles:" + UtilityScript.GetComponentsInChildren<Toggle>("No/Such", f).Length);
      GameObject plain = GameObject.Find("Plain");
      RectTransform copy = UtilityScript.Setparent2D(plain, f, true, true);
      seen.Add("copy:" + copy.parent.name + ":" + V(copy.anchorMax) + ":" + (plain.transform is RectTransform) + ":" + (copy.gameObject == plain));
      seen.Add("red:" + C(UtilityScript.StrToColor("FF0000", 0.5f)));
      seen.Add("green:" + C(UtilityScript.StrToColor("#00FF00", 1f)));
      seen.Add("short:" + C(UtilityScript.StrToColor("#00f", 0.25f)));
      return string.Join(" ", seen.ToArray());
    }

    // Copies of an object and of a component, placed in turn at the root, under a parent and
    // at a world pose.
    public string Copies() {
      Transform f = Fixture();
      Button original = f.Find("Button").GetComponent<Button>();
      Button copied = Object.Instantiate(original);
      GameObject under = Object.Instantiate(f.Find("Child").gameObject, f);
      GameObject posed = GameObject.Instantiate(GameObject.Find("Plain"), new Vector3(7f, 8f, 9f), Quaternion.Identity);
      return "button:" + copied.name + ":" + (copied.transform.parent == null) + ":" + (copied != original) +
             " under:" + under.name + ":" + under.transform.parent.name + ":" + V(under.transform.localPosition) +
             " posed:" + posed.name + ":" + V(posed.transform.position);
    }

    public string EditedTexts = "";

    // The input field at "Fixture/Field": its end-of-edit action registered twice (the second
    // stays), and the point at the middle of the screen in the fixture's space.
    public string FieldAndPoint() {
      Transform f = Fixture();
      InputField field = UtilityScript.GetComponent<InputField>("Field", f);
      UtilityScript.RegisterInputFieldSubmitEvent(field.onEndEdit, text => EditedTexts += "first:" + text + ",");
      UtilityScript.RegisterInputFieldSubmitEvent(field.onEndEdit, text => EditedTexts += "second:" + text + ",");
      UtilityScript.RegisterInputFieldOnValueChangedEvent(field.onValueChanged, text => EditedTexts += "typed:" + text + ",");
      field.onEndEdit.Invoke("jab");
      Vector2 p = new Vector2(-1f, -1f);
      UtilityScript.ScreenToRectPos((RectTransform)f, new Vector2(960f, 540f), null, ref p);
      return EditedTexts + " point:" + V(p);
    }

    public string TriggerSeen = "";
    PointerEventData kept;

    // Entries on "Fixture/Trigger": a click that reads the pointer and uses the event, a second
    // click entry that sees it used, and a move.
    public void AddTriggers() {
      EventTrigger trigger = UtilityScript.GetComponent<EventTrigger>("Trigger", Fixture());
      UtilityScript.AddEventTriggerFun(trigger, (int)EventTriggerType.PointerClick, d => {
        PointerEventData p = (PointerEventData)d;
        TriggerSeen += "click:" + V(p.position) + ":" + p.button + ":" + p.pointerPress.name + ":" + p.clickCount + ",";
        p.Use();
        kept = p;
      });
      UtilityScript.AddEventTriggerFun(trigger, (int)EventTriggerType.PointerClick, d => TriggerSeen += "again:" + d.used + ",");
      UtilityScript.AddEventTriggerFun(trigger, (int)EventTriggerType.Move, d => TriggerSeen += "move:" + ((AxisEventData)d).moveDir + ",");
    }

    // The record kept from the click, read after its event.
    public string AfterTrigger() {
      kept.Use();
      return "kept:" + V(kept.position) + ":" + kept.used;
    }

    // Registers two click actions in turn on "Fixture/Button" (only the second should stay), a
    // toggle action, and a click action that throws on "Fixture/Throws".
    public void RegisterActions() {
      Transform f = Fixture();
      Button b = UtilityScript.GetComponent<Button>("Button", f);
      UtilityScript.RegisterBtn(b, () => Clicks1++);
      UtilityScript.RegisterBtn(b, () => Clicks2++);
      UtilityScript.RegisterToggle(UtilityScript.GetComponent<Toggle>("Toggle", f), on => { ToggleCalls++; ToggleSeen += on + ","; });
      UtilityScript.RegisterBtn(UtilityScript.GetComponent<Button>("Throws", f), () => { throw new InvalidOperationException("thrown by the click action"); });
    }

    // Keeps the transform of "Doomed" to use once the test destroyed it.
    public void Hold() { held = GameObject.Find("Doomed").transform; }

    // Bad arguments, one a line: "CASE: EXCEPTION-TYPE: MESSAGE" or "CASE: no exception".
    public string BadArguments() {
      Transform f = Fixture();
      Transform child = f.Find("Child");
      Canvas canvas = f.GetComponentInChildren<Canvas>(true);
      GameObject plain = GameObject.Find("Plain");
      Dictionary<string, Action> cases = new Dictionary<string, Action> {
        { "null parent", () => UtilityScript.GetComponent<Image>("Child", null) },
        { "null path", () => f.Find(null) },
        { "null object", () => UtilityScript.InitstanceObj(null, false) },
        { "null action", () => UtilityScript.RegisterBtn(UtilityScript.GetComponent<Button>("Button", f), null) },
        { "destroyed object", () => { Vector3 p = held.position; } },
        { "destroyed parent", () => child.SetParent(held) },
        { "transform added", () => plain.AddComponent<Transform>() },
        { "not a kind", () => plain.GetComponent(typeof(string)) },
        { "base kind added", () => plain.AddComponent<Component>() },
        { "no rectangle", () => UtilityScript.Setparent2D(plain, f, false, false) },
        { "child index", () => f.GetChild(f.childCount) },
        { "negative child index", () => f.GetChild(-1) },
        { "under itself", () => f.SetParent(child) },
        { "placed under itself", () => UtilityScript.Setparent3D(f.gameObject, f, false, true) },
        { "not finite", () => child.position = new Vector3(float.NaN, 0f, 0f) },
        { "zero rotation", () => child.rotation = new Quaternion(0f, 0f, 0f, 0f) },
        { "render mode", () => canvas.renderMode = (RenderMode)7 },
        { "copy of nothing", () => Object.Instantiate<GameObject>(null) },
        { "copy at no place", () => Object.Instantiate(plain, new Vector3(float.PositiveInfinity, 0f, 0f), Quaternion.Identity) },
        { "event kind", () => UtilityScript.AddEventTriggerFun(canvas.gameObject.AddComponent<EventTrigger>(), 17, d => {}) },
        { "null trigger action", () => UtilityScript.AddEventTriggerFun(canvas.gameObject.AddComponent<EventTrigger>(), 4, null) },
        { "short corners", () => f.GetComponent<RectTransform>().GetWorldCorners(new Vector3[3]) },
        { "lone surrogate path", () => f.Find("Child\uD800") },
        { "nul path", () => { if (f.Find("Child\0") != null) throw new Exception("found a child named with a NUL"); } },
        { "odd path", () => { if (f.Find("../Child") != null || f.Find("Child//") != f.Find("Child")) throw new Exception("odd path resolved"); } },
        { "huge sibling index", () => { child.SetSiblingIndex(int.MaxValue); if (child.GetSiblingIndex() != f.childCount - 1) throw new Exception("not last"); } },
        { "other thread", () => OnOtherThread(() => { Vector3 p = child.position; }) },
        { "kind first asked on another thread", () => {
            try { OnOtherThread(() => plain.GetComponent<ToggleGroup>()); } catch (InvalidOperationException) {}
            if (plain.GetComponent<ToggleGroup>() != null) throw new Exception("a toggle group on the plain object");
          } },
      };
      StringBuilder seen = new StringBuilder();
      foreach (KeyValuePair<string, Action> c in cases) {
        try {
          c.Value();
          seen.Append(c.Key + ": no exception\n");
        } catch (Exception e) {
          seen.Append(c.Key + ": " + e.GetType().FullName + ": " + e.Message.Replace('\n', ' ') + "\n");
        }
      }
      return seen.ToString();
    }

    // Runs `work` on a thread of its own and throws what it threw.
    static void OnOtherThread(Action work) {
      Exception thrown = null;
      Thread t = new Thread(() => { try { work(); } catch (Exception e) { thrown = e; } });
      t.Start();
      if (!t.Join(10000)) throw new TimeoutException("the other thread did not finish");
      if (thrown != null) throw thrown;
    }

    public void UpdateA(float deltaTime) {}
    public void UpdateB(float deltaTime) {}
    public void UpdateC(float deltaTime) {}
    public void FixUpdateA() {}
    public void FixUpdateB() {}
    public void FixUpdateC() {}
    public void OnApplicationPause(bool paused) {}
    public void OnApplicationQuit() {}
    public void Destroy() {}
    public void HandleCMD(string cmd) {}
    public void ToAxisData(long timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) {}
  }
}
