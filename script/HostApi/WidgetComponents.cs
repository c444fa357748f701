// The project's interface components as the game layer sees them: the band gradient, the
// pointer relays' and the slider's action fields, the canvas-group cascade, the letter
// spacing and the perspective effect. An action field holds the layer's delegate; the host
// calls it on the main thread, and one that throws is logged with its managed trace while the
// next event still reaches it. Null clears it.
using System;
using Engine;

namespace Tavrel {
  public partial class GradientUI2 {
    public enum EGradientDir { TopToBottom = 0, BottomToTop = 1, LeftToRight = 2, RightToLeft = 3 }

    // The colours, first to last (copied; set it again after changing the array), at most
    // 1024. Fewer than two, or null, draw nothing.
    public Color32[] ColorArray { set { NativeSetColorArray(id, value ?? new Color32[0]); } }
    // A value outside the four directions draws nothing.
    public EGradientDir GradientDir {
      get { return (EGradientDir)NativeGradientDir(id); }
      set { NativeSetGradientDir(id, (int)value); }
    }
  }

  public partial class ButtonExtend {
    public Action AC_OnPointerEnter { get { return NativeHook(id, 0); } set { NativeSetHook(id, 0, value); } }
    public Action AC_OnPointerExit { get { return NativeHook(id, 1); } set { NativeSetHook(id, 1, value); } }
  }

  public partial class ButtonExtend2 {
    public Action OnPointerEnterAC { get { return NativeHook(id, 0); } set { NativeSetHook(id, 0, value); } }
    public Action OnPointerExitAC { get { return NativeHook(id, 1); } set { NativeSetHook(id, 1, value); } }
    public Action OnPointerDownAC { get { return NativeHook(id, 2); } set { NativeSetHook(id, 2, value); } }
    public Action OnPointerUpAC { get { return NativeHook(id, 3); } set { NativeSetHook(id, 3, value); } }
    // After the click event's listeners.
    public Action OnClickAC { get { return NativeHook(id, 4); } set { NativeSetHook(id, 4, value); } }
  }

  public partial class SliderExtend {
    public Action BeginDragAC { get { return NativeHook(id, 0); } set { NativeSetHook(id, 0, value); } }
    public Action EndDragAC { get { return NativeHook(id, 1); } set { NativeSetHook(id, 1, value); } }
    // Whether a value change fires onValueChanged (false: the value changes silently).
    public bool IsSendCallBack { get { return NativeIsSendCallBack(id); } set { NativeSetIsSendCallBack(id, value); } }
  }

  public partial class CanvasGroupNew {
    // The alpha last applied; setting it applies it to every recorded graphic at once.
    public float Alpha { get { return NativeAlpha(id); } set { NativeCrossFadeAlpha(id, value); } }
    public float mAlpha { get { return NativeAlpha(id); } }
    public bool Interactable { get { return NativeInteractable(id); } set { NativeInteractableSet(id, value); } }
    public bool mInteractable { get { return NativeInteractable(id); } }
    public void CrossFadeAlpha(float alpha) { NativeCrossFadeAlpha(id, alpha); }
    public void InteractableSet(bool interactable) { NativeInteractableSet(id, interactable); }
    // Records the graphics below `trans` that joined after the group was made.
    public void RegisterAddObj(Transform trans) { NativeRegisterAddObj(id, RefOf(trans, "trans")); }
    public void _Init() { NativeInit(id); }
  }

  public partial class TextExtend {
    // Extra distance between neighbouring glyphs; 0 switches it off.
    public float fSpacing { get { return NativeSpacing(id); } set { NativeSetSpacing(id, value); } }
    // Glyphs a row (0: one row); the spacing restarts with each row.
    public int RowWordCount { get { return NativeRowWordCount(id); } set { NativeSetRowWordCount(id, value); } }
  }

  public partial class UiPerspFx {
    // Cells a side of an image's grid: 1 to 256.
    public int subdivision { get { return NativeSubdivision(id); } set { NativeSetSubdivision(id, value); } }
    public float perspectiveScale { get { return NativeScale(id); } set { NativeSetScale(id, value); } }
    public bool alwaysRefresh { get { return NativeAlwaysRefresh(id); } set { NativeSetAlwaysRefresh(id, value); } }
  }
}
