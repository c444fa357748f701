package com.morvick.login;

import tavrel.plugin.CallLog;

/** The login service and its in-app browser. The credential is never written anywhere. */
public final class HolmLoginAndroid {
  private static boolean initialised;

  private HolmLoginAndroid() {}

  public static void init(String receiver, String credential, String appTag) {
    CallLog.record(HolmLoginAndroid.class, "init", receiver, credential == null ? null : "<" + credential.length() + " characters>", appTag);
    initialised = credential != null && !credential.isEmpty();
  }

  public static void accessBrowser(String title, String url, boolean fullScreen) {
    CallLog.record(HolmLoginAndroid.class, "accessBrowser", title, url, fullScreen);
  }

  public static boolean initialised() {
    return initialised;
  }
}
