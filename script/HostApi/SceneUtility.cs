// UtilityScript's scene-object operations: components and objects by child path below a
// parent ("Bg/ConfirmBtn"; "self" in any case is the parent itself), making, copying and
// placing objects, binding interface events to actions, and colours from HTML texts. Lookups
// report absence by null (or an empty array); a null argument the operation cannot do without
// fails with ArgumentNullException.
using System;
using Engine;

namespace Common {
  public static partial class UtilityScript {
    // The T of the object at `path` below `parent`, added when the object has none; null when
    // there is no such object.
    public static T GetComponent<T>(string path, Transform parent) where T : Component {
      if (path == null) throw new ArgumentNullException("path");
      if ((object)parent == null) throw new ArgumentNullException("parent");
      int kind = Component.KindOf<T>.index;
      if (kind < 0) kind = Component.Kind<T>();
      return Engine.Object.AsKind<T>(UtilitySceneObjects.NativeGetComponent(path, parent.id, kind));
    }

    // The object's T, added when it has none; `ac` (may be null) is called with it.
    public static T GetOrAddComponent<T>(GameObject obj, Action<T> ac) where T : Component {
      Engine.Object.RefOf(obj, "obj");
      T t = GetComponent<T>("self", obj.transform);
      if (t != null && ac != null) ac(t);
      return t;
    }

    // Every T on the object at `path` and below it, on active objects, in hierarchy order.
    public static T[] GetComponentsInChildren<T>(string path, Transform parent) where T : Component {
      if (path == null) throw new ArgumentNullException("path");
      return Engine.Object.AsKinds<T>(UtilitySceneObjects.NativeGetComponentsInChildren(path, Engine.Object.RefOf(parent, "parent"), Component.Kind<T>()));
    }

    public static GameObject GetSceneObject(string path, Transform parent) {
      if (path == null) throw new ArgumentNullException("path");
      return GameObject.Wrap(UtilitySceneObjects.NativeGetSceneObject(path, Engine.Object.RefOf(parent, "parent")));
    }

    // The rectangle transforms on `parent` and below it (active objects) whose object is named
    // `key`, in hierarchy order.
    public static RectTransform[] GetSelectComponent(Transform parent, string key) {
      if (key == null) throw new ArgumentNullException("key");
      return Engine.Object.AsKinds<RectTransform>(UtilitySceneObjects.NativeGetSelectComponent(Engine.Object.RefOf(parent, "parent"), key));
    }

    // A new empty object at the scene root.
    public static GameObject NewSceneObj(string name) {
      if (name == null) throw new ArgumentNullException("name");
      return GameObject.Wrap(UtilitySceneObjects.NativeNewSceneObj(name));
    }

    // A new empty object under `parent` (may be null) with a reset placement.
    public static GameObject GetEmptyObj(string objName, Transform parent) {
      return GameObject.Wrap(UtilitySceneObjects.NativeGetEmptyObj(objName ?? "", Engine.Object.RefOrZero(parent)));
    }

    // The same with a rectangle transform, anchored at (0, 0, 0).
    public static RectTransform GetUIEmptyObj(string objName, Transform parent) {
      return Engine.Object.AsKind<RectTransform>(UtilitySceneObjects.NativeGetUIEmptyObj(objName ?? "", Engine.Object.RefOrZero(parent)));
    }

    // A copy of `obj`; with isReset its placement is reset.
    public static GameObject InitstanceObj(GameObject obj, bool isReset) {
      return GameObject.Wrap(UtilitySceneObjects.NativeInitstanceObj(Engine.Object.RefOf(obj, "obj"), isReset));
    }

    public static void ReSetObj(GameObject obj) { UtilitySceneObjects.NativeReSetObj(Engine.Object.RefOf(obj, "obj")); }

    // Places `rect` under `parent` (may be null) keeping its world position; with isRest at the
    // parent's origin at scale 1.
    public static void SetParent2D(RectTransform rect, Transform parent, bool isRest) {
      UtilitySceneObjects.NativeSetParent2D(Engine.Object.RefOf(rect, "rect"), Engine.Object.RefOrZero(parent), isRest);
    }

    // Places `obj`, or a copy of it, under `parent` with a rectangle transform; with isRest
    // stretched over the parent. An object made with a plain transform can only be placed as a
    // copy (InvalidOperationException otherwise).
    public static RectTransform Setparent2D(GameObject obj, Transform parent, bool isInstantiate, bool isRest) {
      return Engine.Object.AsKind<RectTransform>(UtilitySceneObjects.NativeSetparent2D(Engine.Object.RefOf(obj, "obj"),
                                                                                      Engine.Object.RefOf(parent, "parent"), isInstantiate, isRest));
    }

    public static Transform Setparent3D(GameObject obj, Transform parent, bool isInstantiate, bool isRest) {
      return Transform.Wrap(UtilitySceneObjects.NativeSetparent3D(Engine.Object.RefOf(obj, "obj"), Engine.Object.RefOf(parent, "parent"),
                                                                  isInstantiate, isRest));
    }

    // Depth first: `parent` itself when it has the name, else the first match below it.
    public static Transform GetBoneTransform(string name, Transform parent) {
      if (name == null) throw new ArgumentNullException("name");
      return Transform.Wrap(UtilitySceneObjects.NativeGetBoneTransform(name, Engine.Object.RefOf(parent, "parent")));
    }

    public static void UpdateBones(SkinnedMeshRenderer skinneRenderer, Transform bonesRoot) {
      UtilitySceneObjects.NativeUpdateBones(Engine.Object.RefOf(skinneRenderer, "skinneRenderer"), Engine.Object.RefOf(bonesRoot, "bonesRoot"));
    }

    public static void ImmediateReBuildUI(RectTransform uiRect) { UtilitySceneObjects.NativeImmediateReBuildUI(Engine.Object.RefOf(uiRect, "uiRect")); }

    // Each replaces the action registered on the control before; an action that throws is
    // logged with its trace, and the control goes on.
    public static void RegisterBtn(Button btn, Action ac) {
      if (ac == null) throw new ArgumentNullException("ac");
      UtilitySceneObjects.NativeRegisterBtn(Engine.Object.RefOf(btn, "btn"), ac);
    }
    public static void RegisterToggle(Toggle toggle, Action<bool> ac) {
      if (ac == null) throw new ArgumentNullException("ac");
      UtilitySceneObjects.NativeRegisterToggle(Engine.Object.RefOf(toggle, "toggle"), ac);
    }
    // A null action leaves a listener that does nothing.
    public static void RegisterSlider(Slider slider, Action<float> ac) {
      UtilitySceneObjects.NativeRegisterSlider(Engine.Object.RefOf(slider, "slider"), ac);
    }

    // The input field's end-of-edit or value-changed event calls `ac` with the text.
    public static void RegisterInputFieldSubmitEvent(UIEvent<string> submitEvent, Action<string> ac) { Register(submitEvent, "submitEvent", ac); }
    public static void RegisterInputFieldOnValueChangedEvent(UIEvent<string> onValueChanged, Action<string> ac) {
      Register(onValueChanged, "onValueChanged", ac);
    }
    static void Register(UIEvent<string> e, string parameter, Action<string> ac) {
      if (e == null) throw new ArgumentNullException(parameter);
      if (ac == null) throw new ArgumentNullException("ac");
      e.RemoveAllListeners();
      e.AddListener(ac);
    }

    // Writes to desPos the screen point (pixels) in parentRect's local space, seen through
    // uicamera (null for an overlay interface); desPos stays as it was when the rectangle is
    // edge-on to the screen.
    public static void ScreenToRectPos(RectTransform parentRect, Vector2 screenPos, Camera uicamera, ref Vector2 desPos) {
      UtilitySceneObjects.NativeScreenToRectPos(Engine.Object.RefOf(parentRect, "parentRect"), ref screenPos, Engine.Object.RefOrZero(uicamera), ref desPos);
    }

    // Adds to the trigger's list an entry for event kind `eventTriggerType` (0 pointer enters
    // ... 16 cancel; see EventTriggerType) whose callback calls `ac` with a copy of the event's
    // record. Earlier entries stay.
    public static void AddEventTriggerFun(EventTrigger trigger, int eventTriggerType, Action<BaseEventData> ac) {
      if (ac == null) throw new ArgumentNullException("ac");
      UtilitySceneObjects.NativeAddEventTriggerFun(Engine.Object.RefOf(trigger, "trigger"), eventTriggerType, e => BaseEventData.Run(e, ac));
    }

    // An HTML colour (#RGB, #RRGGBB, #RGBA, #RRGGBBAA; the "#" may be left out) with its alpha
    // replaced by `alpha`; a text that is no such colour is logged and gives black.
    public static Color StrToColor(string hexColorStrng, float alpha) {
      if (hexColorStrng == null) throw new ArgumentNullException("hexColorStrng");
      Color c;
      UtilitySceneObjects.NativeStrToColor(hexColorStrng, alpha, out c);
      return c;
    }
  }
}
