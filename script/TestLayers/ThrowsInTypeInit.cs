// A layer whose entry type's static data fails to initialise: the host cannot make its entry
// object, and the type stays unusable for the process.
using System;

namespace HotFixDomain {
  public class HFHotFixMgr {
    static readonly int[] Levels = LoadLevels();

    static int[] LoadLevels() { throw new InvalidOperationException("the level table is damaged"); }

    public void Start() { Engine.Debug.Log("levels: " + Levels.Length); }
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
