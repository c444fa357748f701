// The host members the benchmark bench/host_api times, called as a game layer calls them: a
// transform read and write, a component lookup by path, a tween start (and its kill, so none
// pile up) and a configuration read, each `count` times, one kind or the mix of a frame.
using Common;
using Engine;

namespace HotFixDomain {
  public class HFHotFixMgr {
    public void Start() {}
  }

  public static class HostApiBench {
    static Transform root, target;

    // The scene the program built: BenchRoot/Panel/Target with an image on Target.
    public static bool Setup() {
      root = GameObject.Find("BenchRoot").transform;
      target = root.Find("Panel/Target");
      return target != null && UtilityScript.GetComponent<Image>("Panel/Target", root) != null;
    }

    public static float Read(int count) {
      float sum = 0;
      for (int i = 0; i < count; ++i) sum += target.position.x;
      return sum;
    }

    public static float Write(int count) {
      Vector3 p = new Vector3(0f, 1f, 0f);
      for (int i = 0; i < count; ++i) {
        p.x = i;
        target.position = p;
      }
      return p.x;
    }

    public static float Lookup(int count) {
      int found = 0;
      for (int i = 0; i < count; ++i)
        if (UtilityScript.GetComponent<Image>("Panel/Target", root) != null) ++found;
      return found;
    }

    public static float Tween(int count) {
      for (int i = 0; i < count; ++i) UtilityScript.DOScale(target, 1.1f, 0.25f).Kill();
      return count;
    }

    public static float Config(int count) {
      int sum = 0;
      for (int i = 0; i < count; ++i) sum += AppConfig.ServerIndex;
      return sum;
    }

    // One frame of a layer's work: each kind once.
    public static float Mix(int frames) {
      float sum = 0;
      for (int f = 0; f < frames; ++f) {
        Vector3 p = target.position;
        p.x += 0.001f;
        target.position = p;
        if (UtilityScript.GetComponent<Image>("Panel/Target", root) != null) sum += 1;
        UtilityScript.DOScale(target, 1.1f, 0.25f).Kill();
        sum += AppConfig.ServerIndex;
      }
      return sum;
    }
  }
}
