// A layer that offers only some of the entry methods, some with the wrong parameter count.
namespace HotFixDomain {
  public class HFHotFixMgr {
    public int Updates;

    public void Start() {}
    public void UpdateA(float deltaTime) { ++Updates; }
    // Wrong parameter counts: these do not count as the entry methods.
    public void UpdateB() {}
    public void HandleCMD(string cmd, int times) {}
    public void ToAxisData(long timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY) {}
  }

  // No parameterless constructor.
  public class NeedsArguments {
    public NeedsArguments(int value) {}
  }

  public abstract class Abstract {}
}
