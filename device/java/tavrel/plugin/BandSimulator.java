package tavrel.plugin;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.TimeUnit;

/**
 * The band behind the plugin classes on the desktop: its connection and service states, the
 * account, battery and device answers, a workout whose health figures tick once a second, and
 * its motion, replayed from a recording at the band's rate (50 readings a second), looping.
 *
 * <p>The recording holds one reading a line, "timestamp,ax,ay,az,gx,gy,gz" (lines starting with
 * '#' are comments); payloads carry the numbers exactly as written there, with the time stamps
 * of later loops moved on by the recording's length. Every answer and event goes back through
 * {@link HostMessenger#send}; events can also be fired on demand ({@link #emit}) for tests.
 */
public final class BandSimulator {
  public static final int READINGS_PER_SECOND = 50;
  private static final String DEFAULT_RECEIVER = "HandleSDK";

  private static String receiver = DEFAULT_RECEIVER;
  private static String recordingPath;
  private static String[][] readings = new String[0][];
  // Per reading: its time stamp, and the accel and gyro texts that follow the stamp.
  private static long[] stamps = new long[0];
  private static String[] accelTails = new String[0];
  private static String[] gyroTails = new String[0];
  private static long loopSpan;
  private static int readingsPerPayload = 10;
  private static long nextReading;
  // Payloads made ahead of their sending, in stream order (see prepareMotion).
  private static final ArrayDeque<String> prepared = new ArrayDeque<>();
  private static boolean serviceRegistered;
  private static int deviceMode = 1;
  private static int battery = 80;
  private static boolean finishRequested;
  // A stepped run paces the motion by its frames (pumpMotion); the real-time pump stays off.
  private static boolean pacedByFrames;
  private static boolean inWorkout;
  private static boolean workoutPaused;
  private static int kcal, heart = 72, dur;

  private static final ScheduledExecutorService timer = Executors.newSingleThreadScheduledExecutor(r -> {
    Thread t = new Thread(r, "band-simulator");
    t.setDaemon(true);
    return t;
  });
  private static ScheduledFuture<?> motion;
  private static ScheduledFuture<?> health;

  private BandSimulator() {}

  // ---- control by the host's runner and by tests ---------------------------------------

  public static synchronized void setReceiver(String name) {
    receiver = name == null ? DEFAULT_RECEIVER : name;
  }

  /** Loads the recording that the motion replays, from its first reading. */
  public static synchronized void setRecording(String path) throws IOException {
    List<String[]> rows = new ArrayList<>();
    for (String line : Files.readAllLines(Paths.get(path), StandardCharsets.UTF_8)) {
      line = line.trim();
      if (line.isEmpty() || line.startsWith("#")) continue;
      String[] cells = line.split(",");
      if (cells.length != 7) throw new IOException(path + ": a reading needs 7 values: " + line);
      Long.parseLong(cells[0]);
      for (int i = 1; i < 7; ++i) Float.parseFloat(cells[i]);
      rows.add(cells);
    }
    if (rows.isEmpty()) throw new IOException(path + ": no readings");
    readings = rows.toArray(new String[0][]);
    stamps = new long[readings.length];
    accelTails = new String[readings.length];
    gyroTails = new String[readings.length];
    for (int i = 0; i < readings.length; ++i) {
      String[] r = readings[i];
      stamps[i] = Long.parseLong(r[0]);
      accelTails[i] = ",\"x\":" + r[1] + ",\"y\":" + r[2] + ",\"z\":" + r[3] + "}";
      gyroTails[i] = ",\"x\":" + r[4] + ",\"y\":" + r[5] + ",\"z\":" + r[6] + "}";
    }
    long first = Long.parseLong(readings[0][0]);
    long last = Long.parseLong(readings[readings.length - 1][0]);
    loopSpan = last - first + 1000 / READINGS_PER_SECOND;
    recordingPath = path;
    nextReading = 0;
    prepared.clear();
  }

  public static synchronized long readingCount() {
    return readings.length;
  }

  /** Back to the band as it was at start: no motion, no workout, the first reading next. */
  public static synchronized void reset() {
    stopMotion();
    pacedByFrames = false;
    stopHealth();
    receiver = DEFAULT_RECEIVER;
    readingsPerPayload = 10;
    nextReading = 0;
    prepared.clear();
    serviceRegistered = false;
    deviceMode = 1;
    battery = 80;
    inWorkout = false;
    workoutPaused = false;
    finishRequested = false;
  }

  public static synchronized void setReadingsPerPayload(int count) {
    readingsPerPayload = Math.max(1, count);
  }

  /**
   * The host steps its frames and sends the motion due by each ({@link #pumpMotion}): the band's
   * listener, when the game layer asks for it, starts no real-time pump, whose payloads would
   * depend on how fast the machine steps.
   */
  public static synchronized void paceMotionByFrames() {
    pacedByFrames = true;
    stopMotion();
  }

  /** Starts replaying the motion at the band's rate (again from where it stopped). */
  public static synchronized void startMotion() {
    if (motion != null || readings.length == 0 || pacedByFrames) return;
    long periodMs = Math.max(1, 1000L * readingsPerPayload / READINGS_PER_SECOND);
    motion = timer.scheduleAtFixedRate(() -> pumpMotion(1), periodMs, periodMs, TimeUnit.MILLISECONDS);
  }

  public static synchronized void stopMotion() {
    if (motion != null) motion.cancel(false);
    motion = null;
  }

  /** Sends the next {@code payloads} motion payloads at once, on the calling thread. */
  public static void pumpMotion(int payloads) {
    for (int i = 0; i < payloads; ++i) {
      String payload;
      String to;
      synchronized (BandSimulator.class) {
        if (readings.length == 0) return;
        payload = prepared.isEmpty() ? nextPayload() : prepared.poll();
        to = receiver;
      }
      HostMessenger.send(to, "QuendaAxisDataCallback", payload);
    }
  }

  /**
   * Makes the next {@code payloads} payloads now, to be sent in order by the next pumps, as a
   * band's service hands its payloads ready made: a measurement of the sending then leaves out
   * the simulator's own text building.
   */
  public static synchronized void prepareMotion(int payloads) {
    if (readings.length == 0) return;
    for (int i = 0; i < payloads; ++i) prepared.add(nextPayload());
  }

  /** The next payload of the recording as the band sends it. */
  public static synchronized String nextPayload() {
    StringBuilder out = new StringBuilder(readingsPerPayload * 128 + 24).append("{\"accel\":[");
    long first = nextReading;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) out.append("],\"gyro\":[");
      String[] tails = pass == 0 ? accelTails : gyroTails;
      for (int i = 0; i < readingsPerPayload; ++i) {
        long reading = first + i;
        int index = (int) (reading % readings.length);
        long stamp = stamps[index] + (reading / readings.length) * loopSpan;
        if (i > 0) out.append(',');
        out.append("{\"timestamp\":").append(stamp).append(tails[index]);
      }
    }
    nextReading = first + readingsPerPayload;
    return out.append("]}").toString();
  }

  /** Sends any callback with any text (null included): phone calls, alarms, background... */
  public static void emit(String method, String text) {
    String to;
    synchronized (BandSimulator.class) {
      to = receiver;
    }
    HostMessenger.send(to, method, text);
  }

  /** The app asked to close itself (HolmToAndroid.Finish); the host's desktop runner ends it. */
  public static synchronized void requestFinish() {
    finishRequested = true;
  }

  /** 1 once after the app asked to close itself, else 0. */
  public static synchronized long takeFinishRequest() {
    boolean requested = finishRequested;
    finishRequested = false;
    return requested ? 1 : 0;
  }

  public static synchronized String recording() {
    return recordingPath;
  }

  // ---- the band's side of the plugin calls ---------------------------------------------

  public static void answer(String method, String text) {
    emit(method, text);
  }

  public static synchronized void listen() {
    startMotion();
  }

  public static void registerService() {
    synchronized (BandSimulator.class) {
      serviceRegistered = true;
    }
    answer("QuendaServiceCallback", "connected");
    answer("QuendaDeviceConnectStateCallback", "connect success");
  }

  public static void unregisterService() {
    synchronized (BandSimulator.class) {
      serviceRegistered = false;
      stopMotion();
      stopHealth();
    }
    answer("QuendaDeviceConnectStateCallback", "disconnect");
  }

  public static synchronized boolean serviceRegistered() {
    return serviceRegistered;
  }

  public static String deviceInfo() {
    return "Quenda;QuendaSim;sim-board;sim-tv;SimTV 1";
  }

  public static String accountInfo() {
    return "{\"sex\":\"1\",\"name\":\"Sim User\",\"account\":\"sim-user\",\"icon\":\"\"}";
  }

  public static synchronized String deviceState() {
    return "{\"isWearing\":\"1\",\"isConnected\":" + serviceRegistered + ",\"battery\":\"" + battery + "\"}";
  }

  public static synchronized int battery() {
    return battery;
  }

  public static synchronized boolean onSport() {
    return inWorkout;
  }

  public static synchronized int deviceMode() {
    return deviceMode;
  }

  public static synchronized void setDeviceMode(int mode) {
    deviceMode = mode;
  }

  public static void startWorkout(long courseId) {
    synchronized (BandSimulator.class) {
      inWorkout = true;
      workoutPaused = false;
      kcal = 0;
      dur = 0;
      heart = 72;
      if (health == null) health = timer.scheduleAtFixedRate(BandSimulator::tickHealth, 1, 1, TimeUnit.SECONDS);
    }
    answer("QuendaStartGameCallback", "{\"code\":0,\"courseId\":" + courseId + "}");
  }

  public static void pauseWorkout() {
    synchronized (BandSimulator.class) {
      workoutPaused = true;
    }
    answer("QuendaPausedGameCallback", "{\"code\":0}");
  }

  public static void resumeWorkout() {
    synchronized (BandSimulator.class) {
      workoutPaused = false;
    }
    answer("QuendaRestartGameCallback", "{\"code\":0}");
  }

  public static synchronized void restartWorkout() {
    kcal = 0;
    dur = 0;
    workoutPaused = false;
  }

  public static void endWorkout(long courseId, int punches, float hitRate) {
    int spent;
    synchronized (BandSimulator.class) {
      inWorkout = false;
      spent = kcal;
      stopHealth();
    }
    answer("QuendaEndGameCallback", "{\"code\":0,\"courseId\":" + courseId + ",\"punches\":" + punches + ",\"kcal\":" + spent + "}");
  }

  public static synchronized void abortWorkout() {
    inWorkout = false;
    stopHealth();
  }

  private static void stopHealth() {
    if (health != null) health.cancel(false);
    health = null;
  }

  private static void tickHealth() {
    String text;
    synchronized (BandSimulator.class) {
      if (!inWorkout || workoutPaused) return;
      ++dur;
      if (dur % 6 == 0) ++kcal;
      heart = Math.min(165, heart + (heart < 140 ? 2 : 0));
      text = "{\"kcal\":" + kcal + ",\"heart\":" + heart + ",\"dur\":" + dur + "}";
    }
    answer("QuendaHealthDataCallback", text);
  }
}
