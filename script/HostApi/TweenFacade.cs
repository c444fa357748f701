// Animations as the game layer drives them: UtilityScript's facade starts one (of a rectangle
// transform's anchored position, a transform's scale, position or a shake, a graphic's colour,
// a free value...) and returns its handle, on which the layer chains ease, loops, delay and
// callbacks. Every animation runs on the main thread, moved on once a frame. An animation ends
// quietly (no completion callback) when its target is destroyed; a handle of a finished or
// killed animation reads as gone, and every call on it does nothing. Callbacks are called on
// the main thread; one that throws is logged with its managed trace and the animation goes on.
// A duration or delay below 0, or not finite, throws ArgumentOutOfRangeException.
using System;
using Engine;

namespace Engine {
  // The ease curves: how an animation's progress maps to the share of the way to its end.
  public enum Ease {
    Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc, InElastic, OutElastic, InOutElastic, InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
  }

  // Restart: each loop from the start again; Yoyo: every second loop backwards; Incremental:
  // each loop on from where the last one ended.
  public enum LoopType { Restart, Yoyo, Incremental }

  // One running animation (a tweener or a sequence).
  public abstract partial class Tween {
    internal readonly long id;
    internal Tween(long id) { this.id = id; }

    public bool IsActive() { return NativeIsActive(id); }
    public bool IsPlaying() { return NativeIsPlaying(id); }
    public bool IsComplete() { return NativeIsComplete(id); }
    // Ends it where it is, without its completion callback; at its end, with it, when `complete`.
    public void Kill() { NativeKill(id, false); }
    public void Kill(bool complete) { NativeKill(id, complete); }
    public void Complete() { NativeComplete(id); }
    public void Play() { NativePlay(id); }
    public void Pause() { NativePause(id); }
    public void TogglePause() { NativeTogglePause(id); }
    public void PlayForward() { NativePlayForward(id); }
    public void PlayBackwards() { NativePlayBackwards(id); }
    public void Restart() { NativeRestart(id, true); }
    public void Restart(bool includeDelay) { NativeRestart(id, includeDelay); }
    public void Rewind() { NativeRewind(id, true); }
    public void Rewind(bool includeDelay) { NativeRewind(id, includeDelay); }
    public void Goto(float seconds, bool andPlay) { NativeGoto(id, seconds, andPlay); }
    public float Duration() { return NativeDuration(id, true); }
    public float Duration(bool includeLoops) { return NativeDuration(id, includeLoops); }
    public float Elapsed() { return NativeElapsed(id, true); }
    public float Elapsed(bool includeLoops) { return NativeElapsed(id, includeLoops); }
    public int Loops() { return NativeLoops(id); }
    public int CompletedLoops() { return NativeCompletedLoops(id); }

    // Live top-level animations.
    public static int ActiveCount { get { return NativeActiveCount(); } }
    // A new, empty sequence.
    public static Sequence Sequence() { return new Sequence(NativeNewSequence()); }

    internal void Set(int which, Action action) { NativeSetCallback(id, which, action); }
  }

  public sealed class Tweener : Tween {
    internal Tweener(long id) : base(id) {}
  }

  // Animations played on one time line: appended one after another, joined to the start of
  // the last one added, or inserted at a time.
  public sealed class Sequence : Tween {
    internal Sequence(long id) : base(id) {}
  }

  // The settings of a tween, each returning it for chaining.
  public static class TweenSettingsExtensions {
    public static T SetEase<T>(this T t, Ease ease) where T : Tween { Tween.NativeSetEase(Of(t).id, (int)ease); return t; }
    // A count, or -1 to loop for ever.
    public static T SetLoops<T>(this T t, int loops) where T : Tween { return SetLoops(t, loops, LoopType.Restart); }
    public static T SetLoops<T>(this T t, int loops, LoopType loopType) where T : Tween {
      Tween.NativeSetLoops(Of(t).id, loops, (int)loopType);
      return t;
    }
    public static T SetDelay<T>(this T t, float delay) where T : Tween { Tween.NativeSetDelay(Of(t).id, delay); return t; }
    public static T SetAutoKill<T>(this T t) where T : Tween { return SetAutoKill(t, true); }
    public static T SetAutoKill<T>(this T t, bool autoKillOnCompletion) where T : Tween {
      Tween.NativeSetAutoKill(Of(t).id, autoKillOnCompletion);
      return t;
    }
    // true: moved on by unscaled time.
    public static T SetUpdate<T>(this T t, bool isIndependentUpdate) where T : Tween {
      Tween.NativeSetUpdate(Of(t).id, isIndependentUpdate);
      return t;
    }
    public static Tweener SetSnapping(this Tweener t, bool snapping) { Tween.NativeSetSnapping(Of(t).id, snapping); return t; }

    public static T OnStart<T>(this T t, Action action) where T : Tween { Of(t).Set(0, action); return t; }
    public static T OnPlay<T>(this T t, Action action) where T : Tween { Of(t).Set(1, action); return t; }
    public static T OnPause<T>(this T t, Action action) where T : Tween { Of(t).Set(2, action); return t; }
    public static T OnUpdate<T>(this T t, Action action) where T : Tween { Of(t).Set(3, action); return t; }
    public static T OnStepComplete<T>(this T t, Action action) where T : Tween { Of(t).Set(4, action); return t; }
    public static T OnComplete<T>(this T t, Action action) where T : Tween { Of(t).Set(5, action); return t; }
    public static T OnKill<T>(this T t, Action action) where T : Tween { Of(t).Set(6, action); return t; }
    public static T OnRewind<T>(this T t, Action action) where T : Tween { Of(t).Set(7, action); return t; }

    public static Sequence Append(this Sequence s, Tween t) { Tween.NativeAppend(Of(s).id, Of(t).id); return s; }
    public static Sequence Join(this Sequence s, Tween t) { Tween.NativeJoin(Of(s).id, Of(t).id); return s; }
    public static Sequence Prepend(this Sequence s, Tween t) { Tween.NativePrepend(Of(s).id, Of(t).id); return s; }
    public static Sequence Insert(this Sequence s, float atPosition, Tween t) { Tween.NativeInsert(Of(s).id, atPosition, Of(t).id); return s; }
    public static Sequence AppendInterval(this Sequence s, float interval) { Tween.NativeAppendInterval(Of(s).id, interval); return s; }
    public static Sequence PrependInterval(this Sequence s, float interval) { Tween.NativePrependInterval(Of(s).id, interval); return s; }
    public static Sequence AppendCallback(this Sequence s, Action callback) { Tween.NativeAppendCallback(Of(s).id, callback); return s; }
    public static Sequence InsertCallback(this Sequence s, float atPosition, Action callback) {
      Tween.NativeInsertCallback(Of(s).id, atPosition, callback);
      return s;
    }

    static Tween Of(Tween t) {
      if (t == null) throw new ArgumentNullException("t");
      return t;
    }
  }
}

namespace Common {
  public static partial class UtilityScript {
    static long Ref(Engine.Object o) { return Engine.Object.RefOf(o, "target"); }
    static Tweener T(long id) { return new Tweener(id); }

    public static Tweener DOAnchorPos(RectTransform target, Vector2 endValue, float duration, bool snapping = false) {
      return T(NativeDOAnchorPos(Ref(target), ref endValue, ref duration, snapping));
    }
    public static Tweener DOAnchorPosX(RectTransform target, float endValue, float duration, bool snapping = false) {
      return T(NativeDOAnchorPosX(Ref(target), ref endValue, ref duration, snapping));
    }
    public static Tweener DOAnchorPosY(RectTransform target, float endValue, float duration, bool snapping = false) {
      return T(NativeDOAnchorPosY(Ref(target), ref endValue, ref duration, snapping));
    }
    public static Tweener DOSizeDelta(RectTransform target, Vector2 endValue, float duration) {
      return T(NativeDOSizeDelta(Ref(target), ref endValue, ref duration, false));
    }

    public static Tweener DOScale(Transform target, Vector3 endValue, float duration) { return T(NativeDOScale(Ref(target), ref endValue, ref duration)); }
    // The reference check inlined: a layer starts this one many times a frame.
    public static Tweener DOScale(Transform target, float endValue, float duration) {
      if ((object)target == null) throw new ArgumentNullException("target");
      return new Tweener(NativeDOScaleAll(target.id, ref endValue, ref duration));
    }
    public static Tweener DOMove(Transform target, Vector3 endValue, float duration) { return T(NativeDOMove(Ref(target), ref endValue, ref duration, false)); }
    public static Tweener DOLocalMove(Transform target, Vector3 endValue, float duration, bool snapping = false) {
      return T(NativeDOLocalMove(Ref(target), ref endValue, ref duration, snapping));
    }
    public static Tweener DOLocalMoveX(Transform target, float endValue, float duration, bool snapping = false) {
      return T(NativeDOLocalMoveX(Ref(target), ref endValue, ref duration, snapping));
    }
    public static Tweener DOLocalMoveY(Transform target, float endValue, float duration, bool snapping = false) {
      return T(NativeDOLocalMoveY(Ref(target), ref endValue, ref duration, snapping));
    }
    // Euler angles in degrees, the short way round.
    public static Tweener DOLocalRotate(Transform target, Vector3 endValue, float duration) {
      return T(NativeDOLocalRotate(Ref(target), ref endValue, ref duration));
    }
    public static Tweener DOPunchScale(Transform target, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1f) {
      return T(NativeDOPunchScale(Ref(target), ref punch, ref duration, vibrato, ref elasticity));
    }

    public static Tweener DOShakePosition(Transform target, float duration, float strength = 1f, int vibrato = 10, float randomness = 90f, bool snapping = false) {
      return T(NativeDOShakePosition(Ref(target), ref duration, ref strength, vibrato, ref randomness, snapping));
    }
    public static Tweener DOShakePosition(Transform target, float duration, Vector3 strength, int vibrato = 10, float randomness = 90f, bool snapping = false) {
      return T(NativeDOShakePosition3(Ref(target), ref duration, ref strength, vibrato, ref randomness, snapping));
    }
    // A camera's shake moves its transform.
    public static Tweener DOShakePosition(Camera target, float duration, float strength = 3f, int vibrato = 10, float randomness = 90f) {
      return T(NativeDOShakeCamera(Ref(target), ref duration, ref strength, vibrato, ref randomness));
    }
    public static Tweener DOShakePosition(Camera target, float duration, Vector3 strength, int vibrato = 10, float randomness = 90f) {
      return T(NativeDOShakeCamera3(Ref(target), ref duration, ref strength, vibrato, ref randomness));
    }

    // An image's or a text's colour too: they are graphics.
    public static Tweener DOColor(Graphic target, Color endValue, float duration) { return T(NativeDOColor(Ref(target), ref endValue, ref duration)); }
    public static Tweener DOColor(Outline target, Color endValue, float duration) { return T(NativeDOColorOutline(Ref(target), ref endValue, ref duration)); }
    public static Tweener DOFade(Graphic target, float endValue, float duration) { return T(NativeDOFade(Ref(target), ref endValue, ref duration)); }
    public static Tweener DOFade(CanvasGroup target, float endValue, float duration) { return T(NativeDOFadeGroup(Ref(target), ref endValue, ref duration)); }
    // The cascade's alpha, applied to every graphic it recorded each frame.
    public static Tweener DOFade(global::Tavrel.CanvasGroupNew target, float endValue, float duration) {
      return T(NativeDOFadeGroupNew(Ref(target), ref endValue, ref duration));
    }
    public static Tweener DOFillAmount(Image target, float endValue, float duration) { return T(NativeDOFillAmount(Ref(target), ref endValue, ref duration)); }
    public static Tweener DOValue(Slider target, float endValue, float duration, bool snapping = false) {
      return T(NativeDOValue(Ref(target), ref endValue, ref duration, snapping));
    }
    // Writes `endValue` out character by character.
    public static Tweener DOText(Text target, string endValue, float duration) {
      if (endValue == null) throw new ArgumentNullException("endValue");
      return T(NativeDOText(Ref(target), endValue, ref duration));
    }

    // Play controls for every animation bound to `target`; each gives how many it reached.
    public static int DOKill(Component target, bool complete = false) { return NativeDOKill(Ref(target), complete); }
    public static int DOPause(Component target) { return NativeDOPause(Ref(target)); }
    public static int DOPlay(Component target) { return NativeDOPlay(Ref(target)); }
    public static int DORestart(Component target, bool includeDelay = true) { return NativeDORestart(Ref(target), includeDelay); }

    // A free value from startValue to endValue: every frame the value goes to `setter`, and
    // complateAC (if set) is called once when the animation completes.
    public static Tweener TweenTo(Action<float> setter, float startValue, float endValue, float duration, Action complateAC = null) {
      if (setter == null) throw new ArgumentNullException("setter");
      return T(NativeTweenTo(setter, startValue, endValue, duration, complateAC));
    }
    // A 3-vector from what `getter` gives when the animation starts to endValue.
    public static Tweener TweenTo(Func<Vector3> getter, Action<Vector3> setter, Vector3 endValue, float duration, Action complateAC = null) {
      if (getter == null) throw new ArgumentNullException("getter");
      if (setter == null) throw new ArgumentNullException("setter");
      return T(NativeTweenToVector3(getter, setter, ref endValue, duration, complateAC));
    }

    // Both give back the handle they were given, its ease set.
    public static Tweener SetTweenEase(Tweener tweener, Ease ease) {
      if (tweener == null) throw new ArgumentNullException("tweener");
      NativeSetTweenEase(tweener.id, (int)ease);
      return tweener;
    }
    public static Sequence SetTweenEase(Sequence sequence, Ease ease) {
      if (sequence == null) throw new ArgumentNullException("sequence");
      NativeSetSequenceEase(sequence.id, (int)ease);
      return sequence;
    }
    // Appends the tween at the end of the sequence.
    public static Sequence SequenceAppend(Sequence sequence, Tweener tweener) {
      if (sequence == null) throw new ArgumentNullException("sequence");
      if (tweener == null) throw new ArgumentNullException("tweener");
      return sequence.Append(tweener);
    }
  }
}
