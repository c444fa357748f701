// A layer that talks to the host: script-to-host commands, the preload hooks, the close action
// and the log.
using System;
using Common;
using Engine;

namespace HotFixDomain {
  public class HFHotFixMgr {
    public void Start() {
      CoroutineHelper.ScriptToHostQueue.Enqueue("OnPostProcess");
      CoroutineHelper.ScriptToHostQueue.Enqueue("OffPostProcess ");
      CoroutineHelper.AddPreLoadFile("Sounds/punch.bank");
      CoroutineHelper.PreLoadFile("Sounds/punch.bank", 0.5f);
      CoroutineHelper.PreLoadP(1);
      CoroutineHelper.PreLoadP(2);
      CoroutineHelper.HandleAc();
    }

    public void HandleCMD(string cmd) {
      CoroutineHelper.ScriptToHostQueue.Enqueue("echo:" + cmd);
    }

    public int QueuedCount() { return CoroutineHelper.ScriptToHostQueue.Count; }

    // What the layer sees when a host hook fails.
    public string CallCloseActionCatching() {
      try {
        CoroutineHelper.HandleAc();
        return "no failure";
      } catch (Exception e) {
        return e.GetType().FullName + ": " + e.Message;
      }
    }

    // The parameter each null text is refused for, in call order.
    public string NullTextsCatching() {
      string refused = "";
      Action[] calls = {
        () => CoroutineHelper.ScriptToHostQueue.Enqueue(null),
        () => CoroutineHelper.AddPreLoadFile(null),
        () => CoroutineHelper.PreLoadFile(null, 1f),
      };
      foreach (Action call in calls) {
        try {
          call();
        } catch (ArgumentNullException e) {
          refused += (refused.Length > 0 ? "," : "") + e.ParamName;
        }
      }
      return refused;
    }

    public void LogEveryKind() {
      Debug.Log("拳击 info");
      Debug.LogWarning("a warning");
      Debug.LogError("an error");  // the error line
      try {
        throw new FormatException("bad punch data");  // the exception line
      } catch (Exception e) {
        Debug.LogException(e);
      }
    }
  }
}
