// Cameras, canvases and what places and scales them, canvas groups and animators: their plain
// settings, read and written on the engine's component at once.
using System;

namespace Engine {
  public enum RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 }

  public partial class Camera {
    public bool orthographic { get { return NativeOrthographic(id); } set { NativeSetOrthographic(id, value); } }
    public float orthographicSize { get { return NativeOrthographicSize(id); } set { NativeSetOrthographicSize(id, value); } }
    public float fieldOfView { get { return NativeFieldOfView(id); } set { NativeSetFieldOfView(id, value); } }
    public float nearClipPlane { get { return NativeNearClipPlane(id); } set { NativeSetNearClipPlane(id, value); } }
    public float farClipPlane { get { return NativeFarClipPlane(id); } set { NativeSetFarClipPlane(id, value); } }
    public float depth { get { return NativeDepth(id); } set { NativeSetDepth(id, value); } }
    public int cullingMask { get { return NativeCullingMask(id); } set { NativeSetCullingMask(id, value); } }
    public Color backgroundColor {
      get { Color c; NativeGetBackgroundColor(id, out c); return c; }
      set { NativeSetBackgroundColor(id, ref value); }
    }
    // The viewport in units of the screen, from its lower-left corner.
    public Rect rect {
      get { Rect r; NativeGetRect(id, out r); return r; }
      set { NativeSetRect(id, ref value); }
    }
    // The viewport in pixels of the current screen.
    public Rect pixelRect {
      get { Rect r; NativeGetPixelRect(id, out r); return r; }
      set { NativeSetPixelRect(id, ref value); }
    }
  }

  public partial class Canvas {
    public RenderMode renderMode { get { return (RenderMode)NativeRenderMode(id); } set { NativeSetRenderMode(id, (int)value); } }
    public int sortingOrder { get { return NativeSortingOrder(id); } set { NativeSetSortingOrder(id, value); } }
    public bool overrideSorting { get { return NativeOverrideSorting(id); } set { NativeSetOverrideSorting(id, value); } }
    public float planeDistance { get { return NativePlaneDistance(id); } set { NativeSetPlaneDistance(id, value); } }
    public Camera worldCamera {
      get { return AsKind<Camera>(NativeWorldCamera(id)); }
      set { NativeSetWorldCamera(id, RefOrZero(value)); }
    }
    // The scale from canvas units to screen pixels (a canvas scaler on the object overrides it).
    public float scaleFactor { get { return NativeScaleFactor(id); } set { NativeSetScaleFactor(id, value); } }
    public bool isRootCanvas { get { return NativeIsRootCanvas(id); } }
    public Canvas rootCanvas { get { return AsKind<Canvas>(NativeRootCanvas(id)); } }
    // Runs the layout and mesh rebuilds that are due now, instead of at the end of the frame.
    public static void ForceUpdateCanvases() { NativeForceUpdateCanvases(); }
  }

  public partial class CanvasScaler {
    public enum ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 }
    public enum ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 }

    public ScaleMode uiScaleMode { get { return (ScaleMode)NativeScaleMode(id); } set { NativeSetScaleMode(id, (int)value); } }
    public ScreenMatchMode screenMatchMode { get { return (ScreenMatchMode)NativeMatchMode(id); } set { NativeSetMatchMode(id, (int)value); } }
    public Vector2 referenceResolution {
      get { Vector2 v; NativeGetReferenceResolution(id, out v); return v; }
      set { NativeSetReferenceResolution(id, ref value); }
    }
    // 0 follows the width, 1 the height.
    public float matchWidthOrHeight { get { return NativeMatchWidthOrHeight(id); } set { NativeSetMatchWidthOrHeight(id, value); } }
    public float scaleFactor { get { return NativeScaleFactor(id); } set { NativeSetScaleFactor(id, value); } }
    public float referencePixelsPerUnit { get { return NativeReferencePixelsPerUnit(id); } set { NativeSetReferencePixelsPerUnit(id, value); } }
  }

  public partial class GraphicRaycaster {
    public bool ignoreReversedGraphics {
      get { return NativeIgnoreReversedGraphics(id); }
      set { NativeSetIgnoreReversedGraphics(id, value); }
    }
  }

  public partial class CanvasGroup {
    // Clamped to 0..1.
    public float alpha { get { return NativeAlpha(id); } set { NativeSetAlpha(id, value); } }
    public bool interactable { get { return NativeInteractable(id); } set { NativeSetInteractable(id, value); } }
    public bool blocksRaycasts { get { return NativeBlocksRaycasts(id); } set { NativeSetBlocksRaycasts(id, value); } }
    public bool ignoreParentGroups { get { return NativeIgnoreParentGroups(id); } set { NativeSetIgnoreParentGroups(id, value); } }
  }

  // The engine's animator plays named clips; it has no state machine, so it takes no
  // parameters (no SetTrigger, SetBool or SetFloat).
  public partial class Animator {
    // Plays the clip from its start; a name the animator has no clip of is logged as a warning.
    public void Play(string stateName) { Play(stateName, -1, 0f); }
    // The layer is ignored (the animator has one); normalizedTime is the fraction of the clip
    // to start at.
    public void Play(string stateName, int layer, float normalizedTime) {
      if (stateName == null) throw new ArgumentNullException("stateName");
      NativePlay(id, stateName, normalizedTime);
    }
    public float speed { get { return NativeSpeed(id); } set { NativeSetSpeed(id, value); } }
  }
}
