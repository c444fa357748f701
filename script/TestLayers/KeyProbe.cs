// A layer that writes the keys of each frame into the log ("keys: J down", "keys: J held",
// "keys: J up") for a few keys, and at start what the key members do with codes the engine
// does not know ("keys: bad CODE: EXCEPTION").
using System;
using Engine;

namespace HotFixDomain {
  public class HFHotFixMgr {
    static readonly KeyCode[] Watched = { KeyCode.J, KeyCode.H, KeyCode.U, KeyCode.Escape, KeyCode.Alpha9 };

    public void Start() {
      foreach (int code in new[] { -1, 56, 1000000, int.MinValue }) {
        try {
          Input.GetKeyDown((KeyCode)code);
          Debug.Log("keys: bad " + code + ": no failure");
        } catch (Exception e) {
          Debug.Log("keys: bad " + code + ": " + e.GetType().FullName);
        }
      }
      Debug.Log("keys: none held " + Input.GetKey(KeyCode.None));
    }

    public void UpdateA(float deltaTime) {
      foreach (KeyCode key in Watched) {
        if (Input.GetKeyDown(key)) Debug.Log("keys: " + key + " down");
        else if (Input.GetKey(key)) Debug.Log("keys: " + key + " held");
        if (Input.GetKeyUp(key)) Debug.Log("keys: " + key + " up");
      }
    }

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
