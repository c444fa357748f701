// A layer that writes every call the host makes into the log ("rec: ..."), so a host test
// reads back exactly what was forwarded and in which order. A command "send:TEXT" answers
// with the script-to-host command TEXT; "close" calls the close action.
using System.Globalization;
using Common;
using Engine;

namespace HotFixDomain {
  public class HFHotFixMgr {
    static string F(float v) { return v.ToString("0.###", CultureInfo.InvariantCulture); }

    public void Start() { Debug.Log("rec: Start"); }
    public void UpdateA(float deltaTime) { Debug.Log("rec: UpdateA " + F(deltaTime)); }
    public void UpdateB(float deltaTime) { Debug.Log("rec: UpdateB " + F(deltaTime)); }
    public void UpdateC(float deltaTime) { Debug.Log("rec: UpdateC " + F(deltaTime)); }
    public void FixUpdateA() { Debug.Log("rec: FixUpdateA"); }
    public void FixUpdateB() { Debug.Log("rec: FixUpdateB"); }
    public void FixUpdateC() { Debug.Log("rec: FixUpdateC"); }
    public void OnApplicationPause(bool paused) { Debug.Log("rec: OnApplicationPause " + paused); }
    public void OnApplicationQuit() { Debug.Log("rec: OnApplicationQuit"); }
    public void Destroy() { Debug.Log("rec: Destroy"); }

    public void HandleCMD(string cmd) {
      Debug.Log("rec: HandleCMD " + cmd);
      if (cmd.StartsWith("send:")) CoroutineHelper.ScriptToHostQueue.Enqueue(cmd.Substring(5));
      if (cmd == "close") CoroutineHelper.HandleAc();
    }

    public void ToAxisData(long timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) {
      Debug.Log("rec: ToAxisData " + timeStamp + " " + F(accX) + " " + F(accY) + " " + F(accZ) + " " + F(gyroX) + " " + F(gyroY) + " " + F(gyroZ));
    }
  }
}
