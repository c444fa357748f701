// A layer that needs nothing of the host but the helper's hooks: it announces its six preload
// steps at start, finishes one a frame and calls the close action in the frame after the last.
using Common;

namespace HotFixDomain {
  public class HFHotFixMgr {
    const int PreloadCount = 6;
    int _preloaded;
    bool _closed;

    public void Start() {
      for (int i = 1; i <= PreloadCount; ++i) CoroutineHelper.AddPreLoadFile("Preload/" + i);
    }

    public void UpdateA(float deltaTime) {
      if (_preloaded < PreloadCount) {
        ++_preloaded;
        CoroutineHelper.PreLoadP(_preloaded);
      } else if (!_closed) {
        _closed = true;
        CoroutineHelper.HandleAc();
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
