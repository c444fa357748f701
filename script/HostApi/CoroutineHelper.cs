// The main-thread helper as the game layer sees it: the static hooks through which loading
// progress and the close action reach the host, and the script-to-host command queue. The
// host connects each hook when it sets the helper up; a hook it has not connected does nothing.
// Main thread only: called from a thread the layer started, each member throws an
// InvalidOperationException and changes nothing. The queue takes commands of at most 4,096
// bytes (UTF-8) and holds at most 1,024; beyond that Enqueue throws and the queue is unchanged.
using System;

namespace Common {
  public sealed partial class CoroutineHelper {
    static readonly CoroutineHelper instance = new CoroutineHelper();
    static readonly Action handleAc = () => NativeHandleAc();
    static readonly Action<int> preLoadP = count => NativePreLoadP(count);
    static readonly Action<string> addPreLoadFile = name => NativeAddPreLoadFile(NotNull(name, "name"));
    static readonly Action<string, float> preLoadFile = (name, fraction) => NativePreLoadFile(NotNull(name, "name"), fraction);
    static readonly CommandQueue scriptToHostQueue = new CommandQueue();

    CoroutineHelper() {}

    static string NotNull(string text, string parameter) {
      if (text == null) throw new ArgumentNullException(parameter);
      return text;
    }

    public static CoroutineHelper Instance { get { return instance; } }

    // The close action: the layer calls it once its own start-up is done.
    public static Action HandleAc { get { return handleAc; } }

    // Reports the running count of finished preload steps.
    public static Action<int> PreLoadP { get { return preLoadP; } }

    // Announces a file the layer preloads.
    public static Action<string> AddPreLoadFile { get { return addPreLoadFile; } }

    // Reports the read fraction of a preloaded file.
    public static Action<string, float> PreLoadFile { get { return preLoadFile; } }

    // Commands from the layer to the host, delivered one per frame.
    public static CommandQueue ScriptToHostQueue { get { return scriptToHostQueue; } }
  }

  // A first-in first-out queue of command texts, kept by the host.
  public sealed partial class CommandQueue {
    internal CommandQueue() {}

    public void Enqueue(string command) {
      if (command == null) throw new ArgumentNullException("command");
      NativeEnqueue(command);
    }

    public int Count { get { return NativeCount(); } }
  }
}
