package tavrel.plugin;

/** Null checks in a hot loop, for the tests that run the JVM beside the script runtime. */
public final class RuntimeProbe {
  private static final class Box {
    int value;
  }

  private RuntimeProbe() {}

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
