package tavrel.plugin;

/**
 * For the tests: null checks in a hot loop (the JVM beside the script runtime), and messages
 * handed to the host with any lengths (its checks on what the messenger gives it).
 */
public final class RuntimeProbe {
  private static final class Box {
    int value;
  }

  private RuntimeProbe() {}

  /** Hands {@code chars} (none for null) to the host as a message with the parts' lengths given. */
  public static void sendParts(String chars, int receiverLength, int methodLength, int textLength) {
    HostMessenger.sendChars(chars == null ? null : chars.toCharArray(), receiverLength, methodLength, textLength);
  }

  /** Reads a field through a null reference {@code count} times; the number of failures caught. */
  public static long nullChecks(int count) {
    Box box = null;
    long caught = 0;
    for (int i = 0; i < count; ++i) {
      try {
        caught += box.value;
      } catch (NullPointerException e) {
        ++caught;
      }
    }
    return caught;
  }
}
