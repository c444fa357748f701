package tavrel.plugin;

import java.nio.charset.StandardCharsets;

/** The plugin's one way back to the host: a text for a callback of a named scene object. */
public final class HostMessenger {
  private HostMessenger() {}

  /** Queues the message in the host; it is delivered on the host's main thread between frames. */
  public static void send(String receiver, String method, String text) {
    // UTF-8 made here is one fast copy for the payloads' ASCII; the host takes the bytes as they are.
    sendUtf8(receiver, method, text == null ? null : text.getBytes(StandardCharsets.UTF_8));
  }

  private static native void sendUtf8(String receiver, String method, byte[] text);
}
