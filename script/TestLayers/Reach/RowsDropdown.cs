// GetComponent for the dropdown, and the dropdown's value and options as the layer uses them.
using System;
using System.Collections.Generic;
using Common;
using Engine;

namespace Reach {
  public static class RowsDropdown {
    public static void Add(Table t) {
      t.Row("UtilityScript", "GetComponent<Dropdown>", "static operation", () => {
        Transform panel = RowsScene.Panel();
        Transform box = UtilityScript.GetUIEmptyObj("ReachDropdown", panel);
        UtilityScript.GetUIEmptyObj("Label", box);
        Dropdown d = UtilityScript.GetComponent<Dropdown>("ReachDropdown", panel);
        if (d == null) throw new Exception("no Dropdown was added");
        if (!object.ReferenceEquals(UtilityScript.GetComponent<Dropdown>("ReachDropdown", panel), d)) throw new Exception("a second call gave another Dropdown");
        Text caption = UtilityScript.GetComponent<Text>("Label", box);
        d.captionText = caption;
        if (!object.ReferenceEquals(d.captionText, caption)) throw new Exception("the caption is not the text given");

        List<int> changes = new List<int>();
        Action<int> listener = v => changes.Add(v);
        d.onValueChanged.AddListener(listener);
        d.AddOptions(new List<string> { "Easy", "Normal" });
        d.options.Add(new Dropdown.OptionData("Hard"));
        d.value = 9;
        if (d.value != 2 || caption.text != "Hard") throw new Exception("value 9 of three options reads " + d.value + ", caption '" + caption.text + "'");
        d.value = 2;
        d.options[0].text = "Warm-up";
        d.SetValueWithoutNotify(0);
        d.RefreshShownValue();
        if (caption.text != "Warm-up") throw new Exception("the caption shows '" + caption.text + "' after an option was renamed");
        d.onValueChanged.RemoveListener(listener);
        d.value = 1;
        if (changes.Count != 1 || changes[0] != 2) throw new Exception("onValueChanged fired " + changes.Count + " times");
        d.ClearOptions();
        if (d.options.Count != 0 || d.value != 0 || caption.text != "") throw new Exception("options remain after ClearOptions");
        d.template = null;
        if (d.template != null) throw new Exception("the template was not cleared");
      });
    }
  }
}
