// The host controller's scene references and the app's configuration as the game layer sees
// them. Fields the layer reads and writes are properties with a getter and a setter, since a
// native value cannot be a C# field; every read asks the host again, so a value the layer set is
// what the host reads too (a ServerIndex set here moves AppConfig's content server for every
// later read). Texts the host has none of read as null; a null set clears them. Main thread only:
// from another thread each member throws InvalidOperationException and changes nothing.
using System;

namespace Common {
  public enum BuildChannel { QuendaAndroid = 0, QuendaAndroidTV = 1, QuendaIOS = 2 }

  public static partial class AppConfig {
    static string NoneIfEmpty(string text) { return string.IsNullOrEmpty(text) ? null : text; }

    public static BuildChannel BuildChannel { get { return (BuildChannel)NativeBuildChannel(); } }
    // The flag files of the permissions (the television channel always has GPS).
    public static bool IsBluePermission { get { return NativeIsBluePermission(); } }
    public static bool IsLocationPermission { get { return NativeIsLocationPermission(); } }
    public static bool IsGpsPermission { get { return NativeIsGpsPermission(); } }
    // The reference canvas size the update screen fitted, in canvas units.
    public static float CanvasWidth { get { return NativeCanvasWidth(); } }
    public static float CanvasHeight { get { return NativeCanvasHeight(); } }

    // The plain values are read in place, where the host keeps them, on the main thread (a
    // read there is a memory read, not a call); from another thread the native getter is
    // called, which refuses it. Writes always go through the host.
    static unsafe byte* isReleaseCell, isResDownLoadCell, isLogCell, isUseQuendaResCell;
    static unsafe int* serverIndexCell;

    static bool OnMainThread { get { return Engine.HostThread.IsMain; } }
    static unsafe byte* Cell(ref byte* cell, int which) {
      if (cell == null) cell = (byte*)NativeValueCell(which);
      return cell;
    }

    public static unsafe bool IsRelease {
      get { return OnMainThread ? *Cell(ref isReleaseCell, 0) != 0 : NativeGetIsRelease(); }
      set { NativeSetIsRelease(value); }
    }
    public static unsafe bool IsResDownLoad {
      get { return OnMainThread ? *Cell(ref isResDownLoadCell, 1) != 0 : NativeGetIsResDownLoad(); }
      set { NativeSetIsResDownLoad(value); }
    }
    // Which content server the build uses (-1 internal test, 0 external test, 1 stable, 2 release).
    public static unsafe int ServerIndex {
      get {
        int* cell = serverIndexCell;
        if (Engine.HostThread.kind == 1 && cell != null) return *cell;
        if (!OnMainThread) return NativeGetServerIndex();
        if (cell == null) serverIndexCell = cell = (int*)NativeValueCell(2);
        return *cell;
      }
      set { NativeSetServerIndex(value); }
    }
    public static unsafe bool IsLog {
      get { return OnMainThread ? *Cell(ref isLogCell, 3) != 0 : NativeGetIsLog(); }
      set { NativeSetIsLog(value); }
    }
    public static unsafe bool IsUseQuendaRes {
      get { return OnMainThread ? *Cell(ref isUseQuendaResCell, 4) != 0 : NativeGetIsUseQuendaRes(); }
      set { NativeSetIsUseQuendaRes(value); }
    }
    // Version texts: one line each (a line break or NUL throws ArgumentException), at most 1,024
    // bytes (more throws ArgumentOutOfRangeException).
    public static string ShowVer { get { return NoneIfEmpty(NativeGetShowVer()); } set { NativeSetShowVer(value ?? ""); } }
    public static string InnerVer { get { return NoneIfEmpty(NativeGetInnerVer()); } set { NativeSetInnerVer(value ?? ""); } }
    public static string ResVer { get { return NoneIfEmpty(NativeGetResVer()); } set { NativeSetResVer(value ?? ""); } }
    public static string QuendaVideoVersion {
      get { return NoneIfEmpty(NativeGetQuendaVideoVersion()); }
      set { NativeSetQuendaVideoVersion(value ?? ""); }
    }
    // The token signing key (at most 4,096 bytes).
    public static string secretKey { get { return NoneIfEmpty(NativeGetSecretKey()); } set { NativeSetSecretKey(value ?? ""); } }
  }
}

namespace Tavrel {
  public static partial class HotFixMgr {
    static Engine.Transform TransformOf(long id) { return Engine.Object.AsKind<Engine.Transform>(id); }
    static Engine.Camera CameraOf(long id) { return Engine.Object.AsKind<Engine.Camera>(id); }
    static Engine.Light LightOf(long id) { return Engine.Object.AsKind<Engine.Light>(id); }
    static long RefOf(Engine.Object o) { return Engine.Object.RefOrZero(o); }

    // The scene references, filled by the host at start-up; null for none, or for an object
    // that was destroyed. Setting one to a destroyed object throws ObjectDisposedException.
    public static Engine.Transform UIRootTrans { get { return TransformOf(NativeGetUIRootTrans()); } set { NativeSetUIRootTrans(RefOf(value)); } }
    public static Engine.Transform OtherTrans { get { return TransformOf(NativeGetOtherTrans()); } set { NativeSetOtherTrans(RefOf(value)); } }
    public static Engine.Transform M3DParent { get { return TransformOf(NativeGetM3DParent()); } set { NativeSetM3DParent(RefOf(value)); } }
    public static Engine.Camera M3DCamera { get { return CameraOf(NativeGetM3DCamera()); } set { NativeSetM3DCamera(RefOf(value)); } }
    public static Engine.Camera MRoleCamera { get { return CameraOf(NativeGetMRoleCamera()); } set { NativeSetMRoleCamera(RefOf(value)); } }
    public static Engine.Camera MUICamera { get { return CameraOf(NativeGetMUICamera()); } set { NativeSetMUICamera(RefOf(value)); } }
    public static Engine.Light MainLight { get { return LightOf(NativeGetMainLight()); } set { NativeSetMainLight(RefOf(value)); } }
    public static Engine.Light RoleLight { get { return LightOf(NativeGetRoleLight()); } set { NativeSetRoleLight(RefOf(value)); } }
    // The post-processing object the commands "OnPostProcess" and "OffPostProcess" switch.
    public static Engine.Transform PostprocessTrans {
      get { return TransformOf(NativeGetPostprocessTrans()); }
      set { NativeSetPostprocessTrans(RefOf(value)); }
    }
    // The warm-up video display.
    public static Engine.Transform MWarmupVideo { get { return TransformOf(NativeWarmupVideo()); } set { NativeSetMWarmupVideo(RefOf(value)); } }

    static readonly LogCollector collector = new LogCollector();

    // The host's log collector; null before the host made one. Setting null lets the host's
    // collector go (its capture ends); setting the collector back returns it. Only the collector
    // read here can be set: there is no other (InvalidOperationException when the host has none
    // to return).
    public static LogCollector logCollector {
      get { return NativeHasLogCollector() ? collector : null; }
      set { NativeSetLogCollector(value != null); }
    }
  }
}
