// A layer that only counts the motion samples it receives and keeps the last one: what the
// host's motion path costs up to and including the layer's ToAxisData call, with no game work
// after it (the motion benchmark's subject).
namespace HotFixDomain {
  public class HFHotFixMgr {
    long _samples;
    long _lastTimeStamp;
    float _lastSum;

    public void Start() {}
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

    public void ToAxisData(long timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) {
      ++_samples;
      _lastTimeStamp = timeStamp;
      _lastSum = accX + accY + accZ + gyroX + gyroY + gyroZ;
    }

    public long Samples() { return _samples; }
    public long LastTimeStamp() { return _lastTimeStamp; }
    public float LastSum() { return _lastSum; }
  }
}
