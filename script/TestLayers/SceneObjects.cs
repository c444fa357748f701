// A layer that uses scene objects through their references: makes, finds, renames, switches
// and destroys them, and reports what it saw as text.
using System;
using Engine;
using Object = Engine.Object;

namespace HotFixDomain {
  public class HFHotFixMgr {
    GameObject made;

    public void Start() {}

    public string Make(string name) {
      made = new GameObject(name);
      GameObject found = GameObject.Find(name);
      return string.Format("{0} same:{1} equal:{2} transform:{3} active:{4}", found.name,
                           object.ReferenceEquals(found, made), found == made, made.transform.gameObject == made,
                           made.activeSelf);
    }

    public string Rename(string name) {
      made.transform.name = name;
      made.SetActive(false);
      return made.name + " active:" + made.activeSelf + " found:" + (GameObject.Find(name) != null);
    }

    public void DestroyMade() { Object.Destroy(made); }

    // What a wrapper of a destroyed object gives.
    public string AfterDestroy() {
      string seen = "null:" + (made == null) + " bool:" + (made ? "alive" : "gone");
      try {
        made.SetActive(true);
        return seen + " no failure";
      } catch (Exception e) {
        return seen + " " + e.GetType().FullName;
      }
    }

    public string NullArguments() {
      string seen = "";
      try { GameObject.Find(null); } catch (ArgumentNullException e) { seen += e.ParamName + ","; }
      try { Object.Destroy(null); } catch (ArgumentNullException e) { seen += e.ParamName; }
      return seen;
    }
  }
}
