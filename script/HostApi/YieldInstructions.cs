// What a routine written in C# may yield to wait (any other value, null included, waits for
// the next frame; another iterator runs to its end first).
namespace Engine {
  // Waits this many seconds of scaled time.
  public sealed class WaitForSeconds {
    internal readonly float seconds;
    public WaitForSeconds(float seconds) { this.seconds = seconds; }
  }

  // Waits this many seconds of unscaled time.
  public sealed class WaitForSecondsRealtime {
    internal readonly float seconds;
    public WaitForSecondsRealtime(float seconds) { this.seconds = seconds; }
  }

  // Waits until the end of the current frame.
  public sealed class WaitForEndOfFrame {
  }
}
