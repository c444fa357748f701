package tavrel.plugin;

/** The plugin's one way back to the host: a text for a callback of a named scene object. */
public final class HostMessenger {
  // Messages up to this many characters travel in a buffer kept per thread; longer ones (which
  // the band never sends) in one of their own, so no thread keeps a large buffer.
  private static final int KEPT_BUFFER_CHARS = 64 * 1024;
  private static final ThreadLocal<char[]> buffers = ThreadLocal.withInitial(() -> new char[4096]);

  private HostMessenger() {}

  /** Queues the message in the host; it is delivered on the host's main thread between frames. */
  public static void send(String receiver, String method, String text) {
    // The receiver, the callback and the text go one after the other into a reused array, which
    // the host reads in place: one native call and no new array per message (for the band's
    // stream of payloads an array a message costs more than the copy).
    int r = lengthOf(receiver), m = lengthOf(method), t = lengthOf(text);
    int length = Math.max(r, 0) + Math.max(m, 0) + Math.max(t, 0);
    char[] chars = buffers.get();
    if (chars.length < length) {
      chars = new char[Math.max(length, 2 * chars.length)];
      if (chars.length <= KEPT_BUFFER_CHARS) buffers.set(chars);
    }
    copy(text, chars, copy(method, chars, copy(receiver, chars, 0)));
    sendChars(chars, r, m, t);
  }

  /** Copies {@code part} (none when null) into {@code chars} at {@code at}; the end. */
  private static int copy(String part, char[] chars, int at) {
    if (part == null) return at;
    part.getChars(0, part.length(), chars, at);
    return at + part.length();
  }

  private static int lengthOf(String text) {
    return text == null ? -1 : text.length();
  }

  /**
   * One message as characters of {@code chars}, one part after the other: the receiver's name,
   * the callback's name and the text; a length of -1 stands for a null part (and takes none).
   */
  static native void sendChars(char[] chars, int receiverLength, int methodLength, int textLength);
}
