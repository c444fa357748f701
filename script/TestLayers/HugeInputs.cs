// A game layer that hands the host members more than any game needs: dropdowns with huge option
// counts, huge texts, scene objects by the hundred thousand, texts with NULs and lone surrogates.
// Each probe returns what came of it ("ok ..." or the exception's type and message).
using System;
using System.Collections.Generic;
using Engine;

namespace HugeInputs {
  public static class Probe {
    static string Outcome(Func<string> call) {
      try {
        return "ok " + call();
      } catch (Exception e) {
        return e.GetType().FullName + ": " + e.Message;
      }
    }

    static Dropdown Box() { return GameObject.Find("Box").GetComponent<Dropdown>(); }

    // Options handed over by each way the layer has: AddOptions of texts, the options list set
    // whole, and the list edited in place; the dropdown's count afterwards.
    public static string DropdownOptions(string way, int count) {
      Dropdown d = Box();
      return Outcome(() => {
        var texts = new List<string>();
        for (int i = 0; i < count; ++i) texts.Add("option " + i);
        if (way == "add") {
          d.AddOptions(texts);
        } else if (way == "set") {
          var options = new List<Dropdown.OptionData>();
          foreach (string t in texts) options.Add(new Dropdown.OptionData(t));
          d.options = options;
        } else {
          foreach (string t in texts) d.options.Add(new Dropdown.OptionData(t));
          d.RefreshShownValue();
        }
        return d.options.Count.ToString();
      });
    }
    public static int DropdownCount() { return Box().options.Count; }
    public static void DropdownClear() { Box().ClearOptions(); }

    // A click listener that, inside the host's call of it, clicks the button again (to a depth),
    // adds a listener, removes itself and destroys the button: what ran, in order.
    public static string ReenterClick() {
      var calls = new List<string>();
      var go = new GameObject("Reentrant");
      Button button = go.AddComponent<Button>();
      int depth = 0;
      Action self = null;
      self = () => {
        calls.Add("self" + depth);
        if (depth < 3) {
          ++depth;
          button.onClick.Invoke();
        }
        if (depth == 3) {
          depth = 4;
          button.onClick.AddListener(() => calls.Add("added"));
          button.onClick.RemoveListener(self);
          GameObject.Destroy(go);
        }
      };
      button.onClick.AddListener(self);
      return Outcome(() => {
        button.onClick.Invoke();
        return string.Join(",", calls.ToArray());
      });
    }
    public static string ClickAgain() { return Outcome(() => { GameObject.Find("Reentrant").GetComponent<Button>().onClick.Invoke(); return "clicked"; }); }

    // A text of `length` characters as a scene object's name, read back.
    public static string HugeName(int length) {
      return Outcome(() => {
        var go = new GameObject(new string('n', length));
        string back = go.name;
        GameObject.Destroy(go);
        return back.Length.ToString();
      });
    }

    public static string NameOf(string name) {
      return Outcome(() => {
        var go = new GameObject(name);
        string back = go.name;
        GameObject.Destroy(go);
        return back == name ? "same " + back.Length : "differs";
      });
    }

    // A name holding a lone surrogate, which has no UTF-8 form: for a new object, and for one
    // renamed (which keeps its name).
    public static string LoneSurrogateNames() {
      var kept = new GameObject("Plain");
      string renamed = Outcome(() => { kept.name = "x\uDC00"; return kept.name; });
      string made = Outcome(() => new GameObject("a\uD800b").name);
      string after = kept.name;
      GameObject.Destroy(kept);
      return made + " | " + renamed + " | " + after;
    }

    // Makes `count` scene objects, keeps every `keepEvery`-th and destroys the rest; the kept
    // ones' wrappers are held by the layer.
    static readonly List<GameObject> kept = new List<GameObject>();
    public static string MakeMany(int count, int keepEvery) {
      return Outcome(() => {
        for (int i = 0; i < count; ++i) {
          var go = new GameObject("many");
          if (i % keepEvery == 0) {
            kept.Add(go);
          } else {
            GameObject.Destroy(go);
          }
        }
        return kept.Count.ToString();
      });
    }
    // Whether every kept object still reads as itself and alive, and renames through its reference.
    public static string CheckKept() {
      return Outcome(() => {
        int alive = 0;
        foreach (GameObject go in kept) {
          if (go == null) continue;
          go.name = "kept";
          if (go.name == "kept") ++alive;
        }
        return alive + "/" + kept.Count;
      });
    }
    public static void DestroyKept() {
      foreach (GameObject go in kept) GameObject.Destroy(go);
    }
    // A destroyed object's wrapper: null, and its members fail as disposed.
    public static string UseDestroyed() {
      GameObject go = kept[0];
      return (go == null) + " " + Outcome(() => go.name);
    }
  }
}
