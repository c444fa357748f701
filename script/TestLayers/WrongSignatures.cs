// A layer whose entry methods have the right names and parameter counts but the wrong
// parameter or result types, and one that is missing, for the check when the layer loads.
namespace HotFixDomain {
  public class HFHotFixMgr {
    public int Updates;

    public void Start() {}
    public void UpdateA(float deltaTime) { ++Updates; }
    public void UpdateB(int frame) { ++Updates; }
    public int UpdateC(float deltaTime) { return ++Updates; }
    public void FixUpdateA() {}
    public void FixUpdateB() {}
    // FixUpdateC is missing.
    public void OnApplicationPause(int paused) {}
    public void OnApplicationQuit() {}
    public void Destroy() {}
    public void HandleCMD(object cmd) {}
    public void ToAxisData(int timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) {}
  }
}
