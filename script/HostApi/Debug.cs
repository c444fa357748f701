// The engine's log as the game layer sees it. Errors and exceptions carry the managed stack
// trace (with file and line when the layer's symbols are loaded). Safe on any thread.
using System;
using System.Diagnostics;

namespace Engine {
  public static partial class Debug {
    // The engine's numbers for the kinds of log message.
    const int Error = 0, Warning = 2, Info = 3, Exception = 4;

    public static void Log(object message) { WriteLog(Info, Text(message), ""); }

    public static void LogWarning(object message) { WriteLog(Warning, Text(message), ""); }

    public static void LogError(object message) {
      // Skips this frame: the trace starts at the caller.
      WriteLog(Error, Text(message), new StackTrace(1, true).ToString());
    }

    public static void LogException(System.Exception exception) {
      if (exception == null) throw new ArgumentNullException("exception");
      WriteLog(Exception, exception.GetType().FullName + ": " + exception.Message, exception.StackTrace ?? "");
    }

    static string Text(object message) { return message == null ? "Null" : message.ToString(); }
  }
}
