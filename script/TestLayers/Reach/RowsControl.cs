// The host controller's, the configuration's and the main-thread helper's members, and the
// helper class's paths, platform code and random integers.
using System;
using Common;
using Engine;
using Tavrel;

namespace Reach {
  public static class RowsControl {
    const string StaticField = "static field (get, set)";
    const string StaticGet = "static property (get)";

    static void NotNull(object value, string what) {
      if (value == null) throw new Exception(what + " is null");
    }

    public static void Add(Table t) {
      t.Row("HotFixMgr", "UIRootTrans", StaticField, () => {
        Transform before = HotFixMgr.UIRootTrans;
        HotFixMgr.UIRootTrans = HotFixMgr.OtherTrans;
        if (HotFixMgr.UIRootTrans != HotFixMgr.OtherTrans) throw new Exception("the set did not hold");
        HotFixMgr.UIRootTrans = before;
      });
      t.Row("HotFixMgr", "OtherTrans", StaticField, () => { NotNull(HotFixMgr.OtherTrans, "OtherTrans"); HotFixMgr.OtherTrans = HotFixMgr.OtherTrans; });
      t.Row("HotFixMgr", "M3DParent", StaticField, () => HotFixMgr.M3DParent = HotFixMgr.M3DParent);
      t.Row("HotFixMgr", "M3DCamera", StaticField, () => HotFixMgr.M3DCamera = HotFixMgr.M3DCamera);
      t.Row("HotFixMgr", "MRoleCamera", StaticField, () => HotFixMgr.MRoleCamera = HotFixMgr.MRoleCamera);
      t.Row("HotFixMgr", "MUICamera", StaticField, () => HotFixMgr.MUICamera = HotFixMgr.MUICamera);
      t.Row("HotFixMgr", "MainLight", StaticField, () => HotFixMgr.MainLight = HotFixMgr.MainLight);
      t.Row("HotFixMgr", "RoleLight", StaticField, () => HotFixMgr.RoleLight = HotFixMgr.RoleLight);
      t.Row("HotFixMgr", "PostprocessTrans", StaticField, () => { NotNull(HotFixMgr.PostprocessTrans, "PostprocessTrans"); HotFixMgr.PostprocessTrans = HotFixMgr.PostprocessTrans; });
      t.Row("HotFixMgr", "MWarmupVideo", StaticField, () => HotFixMgr.MWarmupVideo = HotFixMgr.MWarmupVideo);
      t.Row("HotFixMgr", "logCollector", StaticField, () => { NotNull(HotFixMgr.logCollector, "logCollector"); HotFixMgr.logCollector = HotFixMgr.logCollector; });

      t.Row("AppConfig", "BuildChannel", StaticGet, () => { if (!Enum.IsDefined(typeof(BuildChannel), AppConfig.BuildChannel)) throw new Exception("no such channel"); });
      t.Row("AppConfig", "IsBluePermission", StaticGet, () => { bool b = AppConfig.IsBluePermission; });
      t.Row("AppConfig", "IsLocationPermission", StaticGet, () => { bool b = AppConfig.IsLocationPermission; });
      t.Row("AppConfig", "IsGpsPermission", StaticGet, () => { bool b = AppConfig.IsGpsPermission; });
      t.Row("AppConfig", "CanvasWidth", StaticGet, () => { float f = AppConfig.CanvasWidth; });
      t.Row("AppConfig", "CanvasHeight", StaticGet, () => { float f = AppConfig.CanvasHeight; });
      t.Row("AppConfig", "IsRelease", StaticField, () => AppConfig.IsRelease = AppConfig.IsRelease);
      t.Row("AppConfig", "IsResDownLoad", StaticField, () => AppConfig.IsResDownLoad = AppConfig.IsResDownLoad);
      t.Row("AppConfig", "ServerIndex", StaticField, () => AppConfig.ServerIndex = AppConfig.ServerIndex);
      t.Row("AppConfig", "IsLog", StaticField, () => AppConfig.IsLog = AppConfig.IsLog);
      t.Row("AppConfig", "ShowVer", StaticField, () => AppConfig.ShowVer = AppConfig.ShowVer);
      t.Row("AppConfig", "InnerVer", StaticField, () => AppConfig.InnerVer = AppConfig.InnerVer);
      t.Row("AppConfig", "ResVer", StaticField, () => AppConfig.ResVer = AppConfig.ResVer);
      t.Row("AppConfig", "IsUseQuendaRes", StaticField, () => AppConfig.IsUseQuendaRes = AppConfig.IsUseQuendaRes);
      t.Row("AppConfig", "QuendaVideoVersion", StaticField, () => AppConfig.QuendaVideoVersion = AppConfig.QuendaVideoVersion);
      t.Row("AppConfig", "secretKey", StaticField, () => { NotNull(AppConfig.secretKey, "secretKey"); AppConfig.secretKey = AppConfig.secretKey; });

      CoroutineHelper helper = CoroutineHelper.Instance;
      t.Row("CoroutineHelper", "DelayFunc", "operation", () => NotNull(helper.DelayFunc(0.5f, () => {}), "the routine"));
      t.Row("CoroutineHelper", "DoCoroutine", "operation", () => helper.DoCoroutine(helper.DelayFunc(0f, null)));
      t.Row("CoroutineHelper", "LoadBytes", "operation", () => helper.LoadBytes(UtilityScript.GetPersistentDataFilePath + "/reach-none.bin", bytes => {}));
      t.Row("CoroutineHelper", "StartDelayFunc", "operation", () => helper.StartDelayFunc("reach", false, 1f, () => {}));
      t.Row("CoroutineHelper", "StopDelayFunc", "operation", () => helper.StopDelayFunc("reach"));

      t.Row("UtilityScript", "GetCurrentPlatform", StaticGet, () => { int p = UtilityScript.GetCurrentPlatform; });
      t.Row("UtilityScript", "GetPersistentDataFilePath", StaticGet, () => NotNull(UtilityScript.GetPersistentDataFilePath, "the path"));
      t.Row("UtilityScript", "ResURLPath", StaticGet, () => NotNull(UtilityScript.ResURLPath, "the path"));
      t.Row("UtilityScript", "GetStreamingAssetsPath", StaticGet, () => NotNull(UtilityScript.GetStreamingAssetsPath, "the path"));
      t.Row("UtilityScript", "GetABPath", StaticGet, () => NotNull(UtilityScript.GetABPath, "the path"));
      t.Row("UtilityScript", "ResPath", StaticGet, () => NotNull(UtilityScript.ResPath, "the path"));
      t.Row("UtilityScript", "GetPersistentDataPath", StaticGet, () => NotNull(UtilityScript.GetPersistentDataPath, "the path"));
      t.Row("UtilityScript", "GetRandomInt", "static operation", () => {
        int r = UtilityScript.GetRandomInt(3, 7);
        if (r < 3 || r >= 7) throw new Exception("out of [3, 7): " + r);
      });
    }
  }
}
