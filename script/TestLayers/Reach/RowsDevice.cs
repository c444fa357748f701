// The band bridge's members, the phone's record as the bridge hands it over, the storage measure and
// the way out to the health app. Band operations register their callbacks without asking the
// plugin (isExecute false) where they take that flag; the others reach the plugin.
using System;
using Common;
using Engine;
using Tavrel;

namespace Reach {
  public static class RowsDevice {
    static HandleSDK Sdk() {
      HandleSDK sdk = HandleSDK.Instance;
      if (sdk == null) throw new Exception("the scene has no bridge");
      return sdk;
    }

    static void Op(Table t, string member, Action reach) { t.Row("HandleSDK", member, "operation", reach); }

    public static void Add(Table t) {
      Action<string> noted = text => {};
      t.Row("HandleSDK", "Instance", "property (get)", () => Sdk());
      Op(t, "RegisterAndroidSettingsAC", () => Sdk().RegisterAndroidSettingsAC(noted));
      Op(t, "RegisterBluetoothState", () => Sdk().RegisterBluetoothState(noted));
      Op(t, "Prepare", () => Sdk().Prepare());
      Op(t, "GetQuendaBattery", () => Sdk().GetQuendaBattery(false, noted));
      Op(t, "GetQuendaSupportGame", () => Sdk().GetQuendaSupportGame(false, noted));
      Op(t, "AddQeWearableListener", () => Sdk().AddQeWearableListener());
      Op(t, "GetQuendaDeviceInfo", () => Sdk().GetQuendaDeviceInfo(false, noted));
      Op(t, "GetQuendaDeviceState", () => Sdk().GetQuendaDeviceState(false, noted, noted));
      Op(t, "SetQuendaHealthDataCallback", () => Sdk().SetQuendaHealthDataCallback(noted));
      Op(t, "SetQuendaDeviceVibrate", () => Sdk().SetQuendaDeviceVibrate(false, 1, false, noted));
      Op(t, "QuendaStartGame", () => Sdk().QuendaStartGame(false, 1, noted));
      Op(t, "QuendaPauseGame", () => Sdk().QuendaPauseGame(false, noted));
      Op(t, "QuendaResumeGame", () => Sdk().QuendaResumeGame(false, noted));
      Op(t, "QuendaEndGame", () => Sdk().QuendaEndGame(false, noted, 3, 10, 4, 3, 3, 1.5f, 0.7f, 1));
      Op(t, "QuendaRestartGame", () => Sdk().QuendaRestartGame(false));
      Op(t, "AbnormalFinish", () => Sdk().AbnormalFinish(false));
      Op(t, "GetQuendaDeviceModel", () => Sdk().GetQuendaDeviceModel(false, noted));
      Op(t, "QuendaDeviceModelChange", () => Sdk().QuendaDeviceModelChange(false, noted));
      Op(t, "GetQuendaHasOnSport", () => Sdk().GetQuendaHasOnSport(false, noted));
      Op(t, "GetQuendaAccountInfo", () => Sdk().GetQuendaAccountInfo(false, noted));
      Op(t, "OpenURL", () => Sdk().OpenURL("reach", "https://reach.invalid/page"));
      Op(t, "AppFinish", () => Sdk().AppFinish());

      t.Row("HandleSDK", "DeviceUpdateAC", "static field (get, set)", () => {
        Action<long, Vector3, Vector3> update = (stamp, a, g) => {};
        HandleSDK.DeviceUpdateAC = update;
        if (HandleSDK.DeviceUpdateAC != update) throw new Exception("DeviceUpdateAC read back another action");
      });
      t.Row("HandleSDK", "QuendaHealthAPPIsExist", "static field (get, set)", () => {
        HandleSDK.QuendaHealthAPPIsExist = HandleSDK.QuendaHealthAPPIsExist;
      });
      t.Row("HandleSDK", "mAndroidDeviceInfo", "static field (get, set)", () => {
        HandleSDK.mAndroidDeviceInfo = HandleSDK.mAndroidDeviceInfo;
      });
      t.Row("HandleSDK", "OnBackAction", "static field (get, set)", () => {
        HandleSDK.OnBackAction = HandleSDK.OnBackAction;
      });
      t.Row("AndroidDeviceInfo", "MANUFACTURER", "field (get, set)", () => {
        AndroidDeviceInfo info = HandleSDK.mAndroidDeviceInfo;
        string manufacturer = info.MANUFACTURER;
        info.MANUFACTURER = manufacturer;
      });
      t.Row("PlatformTools", "GetAvailableMemory", "static operation", () => PlatformTools.GetAvailableMemory());
      t.Row("UtilityScript", "AppQuit", "static operation", () => UtilityScript.AppQuit());
    }
  }
}
