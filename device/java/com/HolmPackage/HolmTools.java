package com.HolmPackage;

import java.io.File;
import tavrel.plugin.CallLog;

/** Storage helper: the free space where the app keeps its data. */
public final class HolmTools {
  public HolmTools() {
    CallLog.record(HolmTools.class, "<init>");
  }

  public static long GetFreeStorageSpace() {
    CallLog.record(HolmTools.class, "GetFreeStorageSpace");
    return new File(System.getProperty("user.home", "/")).getUsableSpace();
  }
}
