package tavrel.plugin;

/** The plugin's one way back to the host: a text for a callback of a named scene object. */
public final class HostMessenger {
  private HostMessenger() {}

  /** Queues the message in the host; it is delivered on the host's main thread between frames. */
  public static native void send(String receiver, String method, String text);
}
