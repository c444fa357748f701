// The band bridge as the game layer sees it: the one bridge component (HandleSDK.Instance,
// null while the scene has none) with its band operations, its static fields, the plugin's
// storage measure and the way out to the band vendor's health app.
//
// Each band operation takes isExecute first: the callback is always registered by its slot's
// rule, and the plugin is asked only when isExecute is true. A callback may be null (none
// given). Callbacks and the static actions run on the main thread when the plugin answers;
// one that throws is logged with its managed trace and the bridge goes on. A call made before
// the bridge's plugin classes exist throws InvalidOperationException, a failed plugin call an
// Exception naming it, a destroyed bridge ObjectDisposedException; a text longer than 65,536
// bytes ArgumentException. Main thread only (InvalidOperationException from other threads).
using System;
using Engine;
using Tavrel;

namespace Common {
  public sealed partial class HandleSDK : Behaviour {
    internal HandleSDK(long id) : base(id) {}

    public static HandleSDK Instance { get { return FromRef(NativeInstance(), id => new HandleSDK(id)); } }

    // The action that receives the settings answers ("0-1": Bluetooth on); replaces any earlier one.
    public void RegisterAndroidSettingsAC(Action<string> ac) { NativeRegisterAndroidSettingsAC(id, ac); }
    // Accepted and ignored.
    public void RegisterBluetoothState(Action<string> callback) { NativeRegisterBluetoothState(id, callback); }
    public void Prepare() { NativePrepare(id); }

    public void GetQuendaBattery(bool isExecute, Action<string> callback) { NativeGetQuendaBattery(id, isExecute, callback); }
    public void GetQuendaSupportGame(bool isExecute, Action<string> callback) { NativeGetQuendaSupportGame(id, isExecute, callback); }
    public void AddQeWearableListener() { NativeAddQeWearableListener(id); }
    // The callback receives "name,model,did".
    public void GetQuendaDeviceInfo(bool isExecute, Action<string> callback) { NativeGetQuendaDeviceInfo(id, isExecute, callback); }
    // The state's JSON reaches callback, the connection word ("start", "failure", "success",
    // "disconnect" or "") callback2; both are kept only while no state callback is registered.
    public void GetQuendaDeviceState(bool isExecute, Action<string> callback, Action<string> callback2) {
      NativeGetQuendaDeviceState(id, isExecute, callback, callback2);
    }
    // The callback receives "kcal,heart,dur"; null clears it.
    public void SetQuendaHealthDataCallback(Action<string> callback) { NativeSetQuendaHealthDataCallback(id, callback); }
    public void SetQuendaDeviceVibrate(bool isExecute, int vibrateId, bool isStrengthen, Action<string> callback) {
      NativeSetQuendaDeviceVibrate(id, isExecute, vibrateId, isStrengthen, callback);
    }
    public void QuendaStartGame(bool isExecute, long courseId, Action<string> callback) { NativeQuendaStartGame(id, isExecute, courseId, callback); }
    public void QuendaPauseGame(bool isExecute, Action<string> callback) { NativeQuendaPauseGame(id, isExecute, callback); }
    public void QuendaResumeGame(bool isExecute, Action<string> callback) { NativeQuendaResumeGame(id, isExecute, callback); }
    // The workout's figures: counts are never negative (ArgumentOutOfRangeException), the power
    // and the hit rate finite numbers.
    public void QuendaEndGame(bool isExecute, Action<string> callback, int maxCombNum, int totalBoxingNum, int perfectNum, int goodNum,
                              int missNum, float maxBoxingPower, float hitRate, long courseId) {
      NativeQuendaEndGame(id, isExecute, callback, maxCombNum, totalBoxingNum, perfectNum, goodNum, missNum, maxBoxingPower, hitRate, courseId);
    }
    public void QuendaRestartGame(bool isExecute) { NativeQuendaRestartGame(id, isExecute); }
    public void AbnormalFinish(bool isExecute) { NativeAbnormalFinish(id, isExecute); }
    // The callback receives "1" in band mode, else "0".
    public void GetQuendaDeviceModel(bool isExecute, Action<string> callback) { NativeGetQuendaDeviceModel(id, isExecute, callback); }
    public void QuendaDeviceModelChange(bool isExecute, Action<string> callback) { NativeQuendaDeviceModelChange(id, isExecute, callback); }
    public void GetQuendaHasOnSport(bool isExecute, Action<string> callback) { NativeGetQuendaHasOnSport(id, isExecute, callback); }
    // The callback receives the account's JSON (a QuendaAccountInfo).
    public void GetQuendaAccountInfo(bool isExecute, Action<string> callback) { NativeGetQuendaAccountInfo(id, isExecute, callback); }
    // Opens the page in the plugin's browser.
    public void OpenURL(string title, string url) { NativeOpenURL(id, title, url); }
    // Closes the app.
    public void AppFinish() { NativeAppFinish(id); }

    // A slot the layer may fill; the bridge itself never runs it.
    public static Action<long, Vector3, Vector3> DeviceUpdateAC {
      get { return NativeGetDeviceUpdateAC(); }
      set { NativeSetDeviceUpdateAC(value); }
    }

    // Whether the band vendor's health app service is connected.
    public static bool QuendaHealthAPPIsExist {
      get { return NativeGetQuendaHealthAPPIsExist(); }
      set { NativeSetQuendaHealthAPPIsExist(value); }
    }

    // The phone's identity as the plugin told it, every value in lower case. A read gives a
    // copy: a field changed on it reaches the host only when the record is assigned back.
    // Assigning writes every field (null as no text).
    public static AndroidDeviceInfo mAndroidDeviceInfo {
      get {
        return new AndroidDeviceInfo {
          MANUFACTURER = NativeGetDeviceInfoField(0), BRAND = NativeGetDeviceInfoField(1), BOARD = NativeGetDeviceInfoField(2),
          DEVICE = NativeGetDeviceInfoField(3), MODEL = NativeGetDeviceInfoField(4),
        };
      }
      set {
        if (value == null) throw new ArgumentNullException("value");
        string[] fields = { value.MANUFACTURER, value.BRAND, value.BOARD, value.DEVICE, value.MODEL };
        for (int i = 0; i < fields.Length; ++i) NativeSetDeviceInfoField(i, fields[i] ?? "");
      }
    }

    // Run when the user presses the platform's back button.
    public static Action OnBackAction {
      get { return NativeGetOnBackAction(); }
      set { NativeSetOnBackAction(value); }
    }
  }

  public static partial class PlatformTools {
    // The free storage space as the plugin measures it, in bytes; -1 when it cannot tell.
    public static long GetAvailableMemory() { return NativeGetAvailableMemory(); }
  }

  public static partial class UtilityScript {
    // Leaves the app for the band vendor's health app.
    public static void AppQuit() { NativeAppQuit(); }
  }
}
