// The interface controls as the game layer sees them (selectables, buttons, toggles, sliders,
// scroll views, input fields) and their events. A listener added to an event is called on the
// main thread each time the event fires, after the control's own listeners; one that throws is
// logged with its managed trace, and the other listeners and the next event still run.
// RemoveListener takes away the last listener added with an equal delegate; RemoveAllListeners
// every listener added at run time. A null listener throws ArgumentNullException.
using System;
using System.Collections.Generic;

namespace Engine {
  // What the events of all controls share: the control, which of its events, and the
  // listeners the layer added, kept by control (not by wrapper) so any wrapper can remove them.
  public abstract partial class UIEventBase {
    internal readonly long control;
    internal readonly int which;

    struct Added {
      internal Delegate listener;
      internal long id;
    }
    static readonly Dictionary<long, List<Added>> added = new Dictionary<long, List<Added>>();
    static int sweepAt = 256;

    internal UIEventBase(Component control, int which) {
      this.control = control.id;
      this.which = which;
    }

    long Key { get { return control * 8 + which; } }

    internal void Remember(Delegate listener, long nativeId) {
      List<Added> list;
      if (!added.TryGetValue(Key, out list)) {
        if (added.Count >= sweepAt) Sweep();
        added[Key] = list = new List<Added>();
      }
      list.Add(new Added { listener = listener, id = nativeId });
    }

    // Drops the lists of controls that were destroyed.
    static void Sweep() {
      List<long> gone = new List<long>();
      foreach (long key in added.Keys)
        if (!Object.NativeAlive(key / 8)) gone.Add(key);
      foreach (long key in gone) added.Remove(key);
      sweepAt = Math.Max(256, added.Count * 2);
    }

    internal void Forget(Delegate listener) {
      if (listener == null) throw new ArgumentNullException("call");
      List<Added> list;
      if (!added.TryGetValue(Key, out list)) return;
      for (int i = list.Count - 1; i >= 0; i--) {
        if (!list[i].listener.Equals(listener)) continue;
        NativeRemove(control, which, list[i].id);
        list.RemoveAt(i);
        return;
      }
    }

    public void RemoveAllListeners() {
      NativeRemoveAll(control, which);
      added.Remove(Key);
    }

    // Listeners added at run time (by the layer or by the host).
    public int GetRuntimeListenerCount() { return NativeCount(control, which); }
  }

  // An event without arguments (a button's click).
  public sealed class UIEvent : UIEventBase {
    internal UIEvent(Component control, int which) : base(control, which) {}

    public void AddListener(Action call) {
      if (call == null) throw new ArgumentNullException("call");
      Remember(call, NativeAdd(control, which, call));
    }
    public void RemoveListener(Action call) { Forget(call); }
    public void Invoke() { NativeInvoke(control, which); }
  }

  // An event with the control's new value (bool, int, float, Vector2 or string).
  public sealed class UIEvent<T> : UIEventBase {
    internal UIEvent(Component control, int which) : base(control, which) {}

    public void AddListener(Action<T> call) {
      if (call == null) throw new ArgumentNullException("call");
      object c = call;
      long nativeId;
      if (c is Action<bool>) nativeId = NativeAddBool(control, which, (Action<bool>)c);
      else if (c is Action<int>) nativeId = NativeAddInt(control, which, (Action<int>)c);
      else if (c is Action<float>) nativeId = NativeAddFloat(control, which, (Action<float>)c);
      else if (c is Action<Vector2>) nativeId = NativeAddVector2(control, which, (Action<Vector2>)c);
      else if (c is Action<string>) nativeId = NativeAddText(control, which, (Action<string>)c);
      else throw new ArgumentException("no control has an event of " + typeof(T).Name);
      Remember(call, nativeId);
    }
    public void RemoveListener(Action<T> call) { Forget(call); }

    public void Invoke(T value) {
      object v = value;
      if (v is bool) NativeInvokeBool(control, which, (bool)v);
      else if (v is int) NativeInvokeInt(control, which, (int)v);
      else if (v is float) NativeInvokeFloat(control, which, (float)v);
      else if (v is Vector2) { Vector2 p = (Vector2)v; NativeInvokeVector2(control, which, ref p); }
      else if (typeof(T) == typeof(string)) NativeInvokeText(control, which, (string)v ?? "");
      else throw new ArgumentException("no control has an event of " + typeof(T).Name);
    }
  }

  public partial class Selectable {
    public bool interactable { get { return NativeInteractable(id); } set { NativeSetInteractable(id, value); } }
    // Interactable, and not locked by a canvas group above it.
    public bool IsInteractable() { return NativeIsInteractable(id); }
    public void Select() { NativeSelect(id); }
  }

  public partial class Button {
    UIEvent click;
    public UIEvent onClick { get { return click ?? (click = new UIEvent(this, 0)); } }
  }

  public partial class Toggle {
    UIEvent<bool> changed;
    public bool isOn { get { return NativeIsOn(id); } set { NativeSetIsOn(id, value); } }
    public void SetIsOnWithoutNotify(bool value) { NativeSetIsOnWithoutNotify(id, value); }
    public UIEvent<bool> onValueChanged { get { return changed ?? (changed = new UIEvent<bool>(this, 0)); } }
    // Null takes the toggle out of its group.
    public ToggleGroup group {
      get { return AsKind<ToggleGroup>(NativeGroup(id)); }
      set { NativeSetGroup(id, RefOrZero(value)); }
    }
  }

  public partial class ToggleGroup {
    public bool allowSwitchOff { get { return NativeAllowSwitchOff(id); } set { NativeSetAllowSwitchOff(id, value); } }
    public bool AnyTogglesOn() { return NativeAnyTogglesOn(id); }
    public void SetAllTogglesOff() { NativeSetAllTogglesOff(id, true); }
    public void SetAllTogglesOff(bool sendCallback) { NativeSetAllTogglesOff(id, sendCallback); }
  }

  public partial class Slider {
    UIEvent<float> changed;
    public float value { get { return NativeValue(id); } set { NativeSetValue(id, value); } }
    public void SetValueWithoutNotify(float input) { NativeSetValueWithoutNotify(id, input); }
    public float minValue { get { return NativeMinValue(id); } set { NativeSetMinValue(id, value); } }
    public float maxValue { get { return NativeMaxValue(id); } set { NativeSetMaxValue(id, value); } }
    public bool wholeNumbers { get { return NativeWholeNumbers(id); } set { NativeSetWholeNumbers(id, value); } }
    public float normalizedValue { get { return NativeNormalizedValue(id); } set { NativeSetNormalizedValue(id, value); } }
    public UIEvent<float> onValueChanged { get { return changed ?? (changed = new UIEvent<float>(this, 0)); } }
  }

  public partial class ScrollRect {
    UIEvent<Vector2> changed;
    // (0, 0) is the lower-left end, (1, 1) the upper-right.
    public Vector2 normalizedPosition {
      get { Vector2 p; NativeNormalizedPosition(id, out p); return p; }
      set { NativeSetNormalizedPosition(id, ref value); }
    }
    public float horizontalNormalizedPosition { get { return NativeHorizontal(id); } set { NativeSetHorizontal(id, value); } }
    public float verticalNormalizedPosition { get { return NativeVertical(id); } set { NativeSetVertical(id, value); } }
    public RectTransform content {
      get { return AsKind<RectTransform>(NativeContent(id)); }
      set { NativeSetContent(id, RefOrZero(value)); }
    }
    public void StopMovement() { NativeStopMovement(id); }
    public UIEvent<Vector2> onValueChanged { get { return changed ?? (changed = new UIEvent<Vector2>(this, 0)); } }
  }

  public partial class InputField {
    UIEvent<string> changed, endEdit, submit;
    // Setting it filters the text as typing would, and fires onValueChanged.
    public string text { get { return NativeText(id); } set { NativeSetText(id, value ?? ""); } }
    public void SetTextWithoutNotify(string input) { NativeSetTextWithoutNotify(id, input ?? ""); }
    // 0: no limit.
    public int characterLimit { get { return NativeCharacterLimit(id); } set { NativeSetCharacterLimit(id, value); } }
    public bool isFocused { get { return NativeIsFocused(id); } }
    public void ActivateInputField() { NativeActivate(id); }
    public void DeactivateInputField() { NativeDeactivate(id); }
    public UIEvent<string> onValueChanged { get { return changed ?? (changed = new UIEvent<string>(this, 0)); } }
    // The edit ended, however (Enter, a click elsewhere, deactivation).
    public UIEvent<string> onEndEdit { get { return endEdit ?? (endEdit = new UIEvent<string>(this, 1)); } }
    // Enter ended the edit.
    public UIEvent<string> onSubmit { get { return submit ?? (submit = new UIEvent<string>(this, 2)); } }
  }
}
