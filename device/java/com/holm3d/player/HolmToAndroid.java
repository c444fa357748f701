package com.holm3d.player;

import tavrel.plugin.BandSimulator;
import tavrel.plugin.CallLog;

/** App-level services of the platform plugin: permissions, crash reporting, device info. */
public final class HolmToAndroid {
  private HolmToAndroid() {}

  public static void Init(String receiver) {
    CallLog.record(HolmToAndroid.class, "Init", receiver);
    BandSimulator.setReceiver(receiver);
  }

  public static void RequestPermission(String permission, int requestCode) {
    CallLog.record(HolmToAndroid.class, "RequestPermission", permission, requestCode);
    BandSimulator.answer("RequestPermissionReturn", permission + ":" + requestCode + ":granted");
  }

  public static void InitCrashReport() {
    CallLog.record(HolmToAndroid.class, "InitCrashReport");
  }

  public static void Finish() {
    CallLog.record(HolmToAndroid.class, "Finish");
    BandSimulator.requestFinish();
  }

  public static void GetDeviceInfo() {
    CallLog.record(HolmToAndroid.class, "GetDeviceInfo");
    BandSimulator.answer("GetDeviceInfoCallback", BandSimulator.deviceInfo());
  }
}
