// A layer whose Start fails two calls deep, for the failure text and its file and line.
using System;

namespace HotFixDomain {
  public class HFHotFixMgr {
    public void Start() {
      OpenSaveData();
    }

    void OpenSaveData() {
      throw new InvalidOperationException("save data is damaged");  // the failing line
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
