// A layer that sets the first video player's three completion hooks and the orientation action
// from Start, logging each call ("rec: ..."); its first-frame hook throws. The command "clear"
// clears the finish hook with a null; "thread" tries to set a hook from a thread of its own and
// logs what it met.
using System;
using System.Threading;
using Common;
using Engine;
using Tavrel;

namespace HotFixDomain {
  public class HFHotFixMgr {
    public void Start() {
      MediaPlayerAdaptor player = MediaPlayerMgr.Instance.MediaPlayers[0];
      player.OnReadyToPlay = () => Debug.Log("rec: hook OnReadyToPlay");
      player.OnFirstFrameReady = () => {
        Debug.Log("rec: hook OnFirstFrameReady");
        throw new InvalidOperationException("first frame hook failed");
      };
      player.OnFinishPlaying = () => Debug.Log("rec: hook OnFinishPlaying");
      MediaPlayerMgr.Instance.OrientationAction = () => Debug.Log("rec: hook OrientationAction");
    }

    public void HandleCMD(string cmd) {
      MediaPlayerAdaptor player = MediaPlayerMgr.Instance.MediaPlayers[0];
      if (cmd == "clear") {
        player.OnFinishPlaying = null;
        MediaPlayerMgr.Instance.OrientationAction = null;
        Debug.Log("rec: cleared " + (player.OnFinishPlaying == null));
      }
      if (cmd == "thread") {
        string met = "nothing";
        var other = new Thread(() => {
          try {
            player.OnReadyToPlay = () => Debug.Log("rec: hook from thread");
          } catch (InvalidOperationException) {
            met = "InvalidOperationException";
          }
        });
        other.Start();
        other.Join();
        Debug.Log("rec: thread met " + met);
      }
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
    public void ToAxisData(long timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) {}
  }
}
