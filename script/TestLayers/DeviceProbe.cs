// A layer through which the host's tests drive the band bridge and the download queue from
// C#: DeviceProbe.Run(name, arg) makes one named call and gives "ok", a value, or the
// exception it met ("Type: message"). Every callback it hands over logs "rec: SLOT=TEXT",
// with " (off the main thread)" appended when it runs anywhere else; each command from the
// host logs "rec: command CMD".
using System;
using System.Collections.Generic;
using System.Threading;
using Common;
using Engine;
using Newtonsoft.Json;
using Tavrel;

namespace HotFixDomain {
  public class HFHotFixMgr {
    public void Start() { DeviceProbe.mainThread = Thread.CurrentThread.ManagedThreadId; }
    public void UpdateA(float deltaTime) {}
    public void UpdateB(float deltaTime) {}
    public void UpdateC(float deltaTime) {}
    public void FixUpdateA() {}
    public void FixUpdateB() {}
    public void FixUpdateC() {}
    public void OnApplicationPause(bool paused) {}
    public void OnApplicationQuit() {}
    public void Destroy() {}
    public void HandleCMD(string cmd) { Debug.Log("rec: command " + cmd); }
    public void ToAxisData(long timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) {}
  }

  public static class DeviceProbe {
    internal static int mainThread;
    static HandleSDK kept;
    static Action keptBack;

    static void Rec(string line) {
      Debug.Log("rec: " + line + (Thread.CurrentThread.ManagedThreadId == mainThread ? "" : " (off the main thread)"));
    }
    static Action<string> Slot(string name) { return text => Rec(name + "=" + text); }
    static Action<string> Throwing(string name) {
      return text => {
        Rec(name + "=" + text);
        throw new InvalidOperationException(name + " callback failed");
      };
    }
    static HandleSDK Sdk { get { return HandleSDK.Instance; } }
    static string Huge(int length) { return new string('u', length); }
    static string Ok(Action run) {
      run();
      return "ok";
    }

    static readonly Dictionary<string, Func<string, string>> calls = new Dictionary<string, Func<string, string>> {
      // The bridge's operations, each with its own arguments.
      {"RegisterAndroidSettingsAC", a => Ok(() => Sdk.RegisterAndroidSettingsAC(Slot("settings")))},
      {"RegisterBluetoothState", a => Ok(() => Sdk.RegisterBluetoothState(Slot("bluetooth")))},
      {"Prepare", a => Ok(() => Sdk.Prepare())},
      {"GetQuendaBattery", a => Ok(() => Sdk.GetQuendaBattery(true, Slot("battery")))},
      {"GetQuendaSupportGame", a => Ok(() => Sdk.GetQuendaSupportGame(true, Slot("support")))},
      {"AddQeWearableListener", a => Ok(() => Sdk.AddQeWearableListener())},
      {"GetQuendaDeviceInfo", a => Ok(() => Sdk.GetQuendaDeviceInfo(true, Slot("deviceinfo")))},
      {"GetQuendaDeviceState", a => Ok(() => Sdk.GetQuendaDeviceState(true, Slot("state"), Slot("state2")))},
      {"SetQuendaHealthDataCallback", a => Ok(() => Sdk.SetQuendaHealthDataCallback(Slot("health")))},
      {"SetQuendaDeviceVibrate", a => Ok(() => Sdk.SetQuendaDeviceVibrate(true, 7, true, Slot("vibrate")))},
      {"QuendaStartGame", a => Ok(() => Sdk.QuendaStartGame(true, 9000000000L, Slot("start")))},
      {"QuendaPauseGame", a => Ok(() => Sdk.QuendaPauseGame(true, Slot("pause")))},
      {"QuendaResumeGame", a => Ok(() => Sdk.QuendaResumeGame(true, Slot("resume")))},
      {"QuendaEndGame", a => Ok(() => Sdk.QuendaEndGame(true, Slot("end"), 11, 120, 50, 40, 30, 2.5f, 0.75f, 42))},
      {"QuendaRestartGame", a => Ok(() => Sdk.QuendaRestartGame(true))},
      {"AbnormalFinish", a => Ok(() => Sdk.AbnormalFinish(true))},
      {"GetQuendaDeviceModel", a => Ok(() => Sdk.GetQuendaDeviceModel(true, Slot("model")))},
      {"QuendaDeviceModelChange", a => Ok(() => Sdk.QuendaDeviceModelChange(true, Slot("modelchange")))},
      {"GetQuendaHasOnSport", a => Ok(() => Sdk.GetQuendaHasOnSport(true, Slot("onsport")))},
      {"GetQuendaAccountInfo", a => Ok(() => Sdk.GetQuendaAccountInfo(true, Slot("account")))},
      // The account's text read into the host's record with the layer's JSON library.
      {"account record", a => Ok(() => Sdk.GetQuendaAccountInfo(true, text => {
        QuendaAccountInfo info = JsonConvert.DeserializeObject<QuendaAccountInfo>(text);
        Rec("account record " + info.account + "|" + info.name + "|" + info.sex + "|" + info.icon);
      }))},
      {"OpenURL", a => Ok(() => Sdk.OpenURL("用户协议", "https://agree.test/u?a=1&b=2"))},
      {"OpenURL with a NUL", a => Ok(() => Sdk.OpenURL("a\0b", "https://agree.test/"))},
      {"AppFinish", a => Ok(() => Sdk.AppFinish())},
      {"GetAvailableMemory", a => PlatformTools.GetAvailableMemory() > 0 ? "ok" : "no free space measured"},
      {"AppQuit", a => Ok(() => UtilityScript.AppQuit())},
      // A battery callback that throws, then one that does not.
      {"throwing battery", a => Ok(() => Sdk.GetQuendaBattery(true, Throwing("battery")))},
      {"keep the bridge", a => Ok(() => kept = Sdk)},
      {"battery on the kept bridge", a => Ok(() => kept.GetQuendaBattery(false, Slot("battery")))},
      {"battery from another thread", a => {
        string met = "nothing";
        HandleSDK sdk = Sdk;
        var other = new Thread(() => {
          try {
            sdk.GetQuendaBattery(false, Slot("battery"));
          } catch (Exception e) {
            met = e.GetType().FullName + ": " + e.Message;
          }
        });
        other.Start();
        if (!other.Join(10000)) return "the thread did not end";
        return met;
      }},

      // The static fields.
      {"back action", a => Ok(() => HandleSDK.OnBackAction = keptBack = () => Rec("back"))},
      {"throwing back action", a => Ok(() => HandleSDK.OnBackAction = () => {
        Rec("back");
        throw new InvalidOperationException("back action failed");
      })},
      {"one-shot back action", a => Ok(() => HandleSDK.OnBackAction = () => {
        HandleSDK.OnBackAction = null;
        Rec("back once, then " + (HandleSDK.OnBackAction == null ? "none" : "still set"));
      })},
      {"back action read back", a => HandleSDK.OnBackAction == keptBack ? "same" : "another"},
      {"no back action", a => Ok(() => HandleSDK.OnBackAction = null)},
      {"back action is null", a => (HandleSDK.OnBackAction == null).ToString()},
      {"device update", a => Ok(() => HandleSDK.DeviceUpdateAC = (stamp, acc, gyro) =>
        Rec("update " + stamp + " " + acc.x + " " + acc.y + " " + acc.z + " " + gyro.x + " " + gyro.y + " " + gyro.z))},
      {"device update is set", a => (HandleSDK.DeviceUpdateAC != null).ToString()},
      {"health app", a => HandleSDK.QuendaHealthAPPIsExist.ToString()},
      {"health app gone", a => Ok(() => HandleSDK.QuendaHealthAPPIsExist = false)},
      {"device info", a => {
        AndroidDeviceInfo info = HandleSDK.mAndroidDeviceInfo;
        return string.Join("|", new[] { info.MANUFACTURER, info.BRAND, info.BOARD, info.DEVICE, info.MODEL });
      }},
      {"device info set", a => Ok(() => HandleSDK.mAndroidDeviceInfo = new AndroidDeviceInfo { MANUFACTURER = a, MODEL = "m\0odel" })},

      // Arguments the members refuse.
      {"OpenURL null title", a => Ok(() => Sdk.OpenURL(null, "https://agree.test/"))},
      {"OpenURL null url", a => Ok(() => Sdk.OpenURL("t", null))},
      {"OpenURL huge url", a => Ok(() => Sdk.OpenURL("t", "https://agree.test/" + Huge(70000)))},
      {"OpenURL huge title of wide letters", a => Ok(() => Sdk.OpenURL(new string('協', 30000), "https://agree.test/"))},
      {"OpenURL lone surrogate", a => Ok(() => Sdk.OpenURL("\uD800", "https://agree.test/"))},
      {"QuendaEndGame negative count", a => Ok(() => Sdk.QuendaEndGame(true, null, 1, -1, 0, 0, 0, 1f, 0.5f, 1))},
      {"QuendaEndGame power not a number", a => Ok(() => Sdk.QuendaEndGame(true, null, 1, 1, 0, 0, 0, float.NaN, 0.5f, 1))},
      {"QuendaEndGame infinite hit rate", a => Ok(() => Sdk.QuendaEndGame(true, null, 1, 1, 0, 0, 0, 1f, float.PositiveInfinity, 1))},
      {"device info null", a => Ok(() => HandleSDK.mAndroidDeviceInfo = null)},
      {"device info huge", a => Ok(() => HandleSDK.mAndroidDeviceInfo = new AndroidDeviceInfo { BRAND = Huge(70000) })},
      {"Download null url", a => Ok(() => DownLoadUtil.Download(10, null, "/tmp/x", null, null))},
      {"Download null path", a => Ok(() => DownLoadUtil.Download(10, "http://127.0.0.1:1/x", null, null, null))},
      {"Download huge path", a => Ok(() => DownLoadUtil.Download(10, "http://127.0.0.1:1/x", "/tmp/" + Huge(70000), null, null))},
      {"isExist null", a => Ok(() => DownLoadUtil.isExist(null))},
      {"GetResSize huge url", a => Ok(() => DownLoadUtil.GetResSize("http://127.0.0.1:1/" + Huge(70000), null, null))},
      {"RemoveTaskHandle null", a => Ok(() => DownLoadUtil.RemoveTaskHandle(null))},

      // The download queue: arg is "URL SIZE SAVEPATH".
      {"download", a => {
        string[] p = a.Split(' ');
        float last = -1;
        DownLoadUtil.Download(ulong.Parse(p[1]), p[0], p[2], f => {
          if (f < last) Rec("progress went back");
          last = f;
          if (f >= 0 && f <= 1) Rec("progress");
          throw new InvalidOperationException("progress listener failed");
        }, () => Rec("finished " + p[0]));
        return DownLoadUtil.isExist(p[0]) && DownLoadUtil.isDownLoad() ? "running" : "not running";
      }},
      {"size", a => Ok(() => DownLoadUtil.GetResSize(a, size => Rec("size " + size), () => Rec("no size")))},
      {"download failures", a => Ok(() => DownLoadUtil.DownloadException = () => Rec("download failed"))},
      {"download failures read back", a => (DownLoadUtil.DownloadException != null).ToString()},
      {"remove", a => Ok(() => DownLoadUtil.RemoveTaskHandle(a))},
      {"bound", a => DownLoadUtil.IsOutofBound().ToString()},
    };

    public static string Run(string name, string arg) {
      Func<string, string> call;
      if (!calls.TryGetValue(name, out call)) return "no call named " + name;
      try {
        return call(arg);
      } catch (Exception e) {
        return e.GetType().FullName + ": " + e.Message;
      }
    }
  }
}
