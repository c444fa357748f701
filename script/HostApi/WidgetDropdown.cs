// The dropdown: a control that shows the chosen one of its options and opens a list of them.
// `options` is the dropdown's own list: an option added, removed or changed there is shown once
// the dropdown is next used (value, RefreshShownValue, Show, AddOptions ...), as the layer
// expects of a list it edits in place.
using System;
using System.Collections.Generic;

namespace Engine {
  public partial class Dropdown {
    public class OptionData {
      public string text;
      public Sprite image;
      public OptionData() {}
      public OptionData(string text) { this.text = text; }
      public OptionData(Sprite image) { this.image = image; }
      public OptionData(string text, Sprite image) {
        this.text = text;
        this.image = image;
      }
    }

    List<OptionData> list;
    // What the native dropdown holds, as last handed over or read.
    readonly List<KeyValuePair<string, Sprite>> handed = new List<KeyValuePair<string, Sprite>>();
    UIEvent<int> changed;

    public List<OptionData> options {
      get { return Options(); }
      set {
        List<OptionData> given = value ?? new List<OptionData>();
        CheckCount(given.Count);
        list = given;
        HandOver();
      }
    }

    // The chosen index, kept within the options; setting it fires onValueChanged on a change.
    public int value {
      get { HandOver(); return NativeValue(id); }
      set { HandOver(); NativeSetValue(id, value); }
    }
    public void SetValueWithoutNotify(int input) { HandOver(); NativeSetValueWithoutNotify(id, input); }
    public UIEvent<int> onValueChanged { get { return changed ?? (changed = new UIEvent<int>(this, 0)); } }

    public void AddOptions(List<OptionData> options) {
      if (options == null) throw new ArgumentNullException("options");
      CheckCount(Options().Count + options.Count);
      Options().AddRange(options);
      HandOver();
    }
    public void AddOptions(List<string> options) {
      if (options == null) throw new ArgumentNullException("options");
      CheckCount(Options().Count + options.Count);
      foreach (string s in options) Options().Add(new OptionData(s));
      HandOver();
    }
    public void AddOptions(List<Sprite> options) {
      if (options == null) throw new ArgumentNullException("options");
      CheckCount(Options().Count + options.Count);
      foreach (Sprite s in options) Options().Add(new OptionData(s));
      HandOver();
    }
    public void ClearOptions() {
      Options().Clear();
      HandOver();
    }
    public void RefreshShownValue() {
      HandOver();
      NativeRefreshShownValue(id);
    }
    public void Show() { HandOver(); NativeShow(id); }
    public void Hide() { NativeHide(id); }
    public bool IsExpanded { get { return NativeIsExpanded(id); } }

    public Text captionText { get { return AsKind<Text>(NativeCaptionText(id)); } set { NativeSetCaptionText(id, RefOrZero(value)); } }
    public Image captionImage { get { return AsKind<Image>(NativeCaptionImage(id)); } set { NativeSetCaptionImage(id, RefOrZero(value)); } }
    public Text itemText { get { return AsKind<Text>(NativeItemText(id)); } set { NativeSetItemText(id, RefOrZero(value)); } }
    public Image itemImage { get { return AsKind<Image>(NativeItemImage(id)); } set { NativeSetItemImage(id, RefOrZero(value)); } }
    // Kept inactive; shown as the list when the dropdown opens.
    public RectTransform template { get { return AsKind<RectTransform>(NativeTemplate(id)); } set { NativeSetTemplate(id, RefOrZero(value)); } }

    // The list, read from the native dropdown the first time.
    List<OptionData> Options() {
      if (list != null) return list;
      list = new List<OptionData>();
      handed.Clear();
      int n = NativeOptionCount(id);
      for (int i = 0; i < n; i++) {
        OptionData o = new OptionData(NativeOptionText(id, i), AsKind<Sprite>(NativeOptionImage(id, i)));
        list.Add(o);
        handed.Add(new KeyValuePair<string, Sprite>(o.text, o.image));
      }
      return list;
    }

    // More options than the host allows are refused before anything changes.
    static void CheckCount(long count) {
      int max = NativeMaxOptions();
      if (count > max) {
        throw new ArgumentOutOfRangeException("options", "a dropdown holds at most " + max +
                                              " options (widgets.dropdown_max_options); " + count + " were handed over");
      }
    }

    // Hands the list over when it differs from what the native dropdown holds (an open list
    // closes when its options change, so an unchanged list is not handed over again).
    void HandOver() {
      if (list == null) return;
      bool same = list.Count == handed.Count;
      for (int i = 0; same && i < list.Count; i++) {
        OptionData o = list[i];
        same = o != null && (o.text ?? "") == handed[i].Key && object.ReferenceEquals(o.image, handed[i].Value);
      }
      if (same) return;
      CheckCount(list.Count);
      handed.Clear();
      NativeClearStaged();
      foreach (OptionData o in list) {
        string text = o != null ? o.text ?? "" : "";
        Sprite image = o != null ? o.image : null;
        NativeStageOption(text, RefOrZero(image));
        handed.Add(new KeyValuePair<string, Sprite>(text, image));
      }
      NativeSetStagedOptions(id);
    }
  }
}
