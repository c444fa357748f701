package com.morvick.wear;

import tavrel.plugin.BandSimulator;
import tavrel.plugin.CallLog;

/** The band's service and the band vendor's health app, played by the band simulator. */
public final class HolmWearAndroid {
  private HolmWearAndroid() {}

  public static void init(String receiver, int serviceId, boolean debug) {
    CallLog.record(HolmWearAndroid.class, "init", receiver, serviceId, debug);
    BandSimulator.setReceiver(receiver);
  }

  public static void addQeWearableListener() {
    CallLog.record(HolmWearAndroid.class, "addQeWearableListener");
    BandSimulator.listen();
  }

  public static void registerQuendaService() {
    CallLog.record(HolmWearAndroid.class, "registerQuendaService");
    BandSimulator.registerService();
  }

  public static void unregisterQuendaService() {
    CallLog.record(HolmWearAndroid.class, "unregisterQuendaService");
    BandSimulator.unregisterService();
  }

  public static void GetQuendaAccountInfo() {
    CallLog.record(HolmWearAndroid.class, "GetQuendaAccountInfo");
    BandSimulator.answer("QuendaAccountInfoCallback", BandSimulator.accountInfo());
  }

  public static void GetQuendaDeviceState() {
    CallLog.record(HolmWearAndroid.class, "GetQuendaDeviceState");
    BandSimulator.answer("QuendaDeviceStateCallback", BandSimulator.deviceState());
  }

  public static void QuendaShake() {
    CallLog.record(HolmWearAndroid.class, "QuendaShake");
  }

  public static void QuendaShake(int vibrateId) {
    CallLog.record(HolmWearAndroid.class, "QuendaShake", vibrateId);
  }

  public static void QuendaStartGame(long courseId) {
    CallLog.record(HolmWearAndroid.class, "QuendaStartGame", courseId);
    BandSimulator.startWorkout(courseId);
  }

  public static void QuendaPauseGame() {
    CallLog.record(HolmWearAndroid.class, "QuendaPauseGame");
    BandSimulator.pauseWorkout();
  }

  public static void QuendaResumeGame() {
    CallLog.record(HolmWearAndroid.class, "QuendaResumeGame");
    BandSimulator.resumeWorkout();
  }

  public static void QuendaRestartGame() {
    CallLog.record(HolmWearAndroid.class, "QuendaRestartGame");
    BandSimulator.restartWorkout();
  }

  public static void QuendaEndGame(float maxBoxingPower, int maxCombNum, float hitRate, int totalBoxingNum, int perfectNum,
                                   int goodNum, int missNum, long courseId) {
    CallLog.record(HolmWearAndroid.class, "QuendaEndGame", maxBoxingPower, maxCombNum, hitRate, totalBoxingNum, perfectNum,
                   goodNum, missNum, courseId);
    BandSimulator.endWorkout(courseId, totalBoxingNum, hitRate);
  }

  public static void GetQuendaBattery() {
    CallLog.record(HolmWearAndroid.class, "GetQuendaBattery");
    BandSimulator.answer("QuendaBatteryDataCallback", Integer.toString(BandSimulator.battery()));
  }

  public static void GetQuendaSupportGame() {
    CallLog.record(HolmWearAndroid.class, "GetQuendaSupportGame");
    BandSimulator.answer("QuendaSupportGameCallback", "1");
  }

  public static void GetQuendaDeviceHasOnSport() {
    CallLog.record(HolmWearAndroid.class, "GetQuendaDeviceHasOnSport");
    BandSimulator.answer("QuendaDeviceHasOnSportCallback", BandSimulator.onSport() ? "1" : "0");
  }

  public static void GetCurDeviceMode() {
    CallLog.record(HolmWearAndroid.class, "GetCurDeviceMode");
    BandSimulator.answer("CurDeviceModeCallback", "{\"curDeviceMode\":" + BandSimulator.deviceMode() + "}");
  }

  public static void SwitchCurDeviceMode(int mode) {
    CallLog.record(HolmWearAndroid.class, "SwitchCurDeviceMode", mode);
    BandSimulator.setDeviceMode(mode);
    BandSimulator.answer("SwitchCurDeviceModeCallback", "{\"curDeviceMode\":" + mode + "}");
  }

  public static void GetQuendaDeviceInfo() {
    CallLog.record(HolmWearAndroid.class, "GetQuendaDeviceInfo");
    BandSimulator.answer("QuendaDeviceInfoCallback", "{\"name\":\"Sim Band\",\"model\":\"QB-1\",\"did\":\"SIM-0001\"}");
  }

  public static void AbnormalFinish() {
    CallLog.record(HolmWearAndroid.class, "AbnormalFinish");
    BandSimulator.abortWorkout();
  }

  public static void startLocalApp(String packageName) {
    CallLog.record(HolmWearAndroid.class, "startLocalApp", packageName);
  }
}
