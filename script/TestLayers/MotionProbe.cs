// A layer that writes each motion sample it receives into the log with round-trip values
// ("motion: STAMP AX AY AZ GX GY GZ"), and a loop of null-reference checks for the tests that
// run the script runtime and the JVM in one process.
using System.Globalization;
using Engine;

namespace HotFixDomain {
  public class HFHotFixMgr {
    static string R(float v) { return v.ToString("R", CultureInfo.InvariantCulture); }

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
      Debug.Log("motion: " + timeStamp + " " + R(accX) + " " + R(accY) + " " + R(accZ) + " " + R(gyroX) + " " + R(gyroY) + " " + R(gyroZ));
    }
  }

  public static class NullChecks {
    class Box { public int Value = 1; }

    // Reads a field through a null reference `count` times; the number of failures caught.
    public static int Run(int count) {
      Box box = null;
      int caught = 0;
      for (int i = 0; i < count; ++i) {
        try {
          caught += box.Value;
        } catch (System.NullReferenceException) {
          ++caught;
        }
      }
      return caught;
    }
  }
}
