package tavrel.plugin;

import java.util.ArrayList;
import java.util.List;

/**
 * Every call the plugin classes receive, in order, written as the host describes its calls:
 * {@code com.morvick.wear.HolmWearAndroid.init(String "HandleSDK", int 810, boolean false)}.
 * Tests read it back with {@link #drain()}.
 */
public final class CallLog {
  private static final List<String> calls = new ArrayList<>();

  private CallLog() {}

  public static synchronized void record(Class<?> cls, String method, Object... args) {
    StringBuilder line = new StringBuilder(cls.getName()).append('.').append(method).append('(');
    for (int i = 0; i < args.length; ++i) {
      if (i > 0) line.append(", ");
      Object a = args[i];
      if (a instanceof Integer) line.append("int ").append(a);
      else if (a instanceof Long) line.append("long ").append(a);
      else if (a instanceof Float) line.append("float ").append(a);
      else if (a instanceof Boolean) line.append("boolean ").append(a);
      else line.append("String ").append(a == null ? "null" : "\"" + a + "\"");
    }
    calls.add(line.append(')').toString());
  }

  /** The calls recorded since the last drain, one a line. */
  public static synchronized String drain() {
    String all = String.join("\n", calls);
    calls.clear();
    return all;
  }
}
