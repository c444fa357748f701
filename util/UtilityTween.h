// The tween facade of UtilityScript: one static operation per kind of animation of scene
// objects and interface elements, each starting one animation in the engine's tween manager
// and returning its handle, so the caller chains ease, loops and callbacks on it. Every
// animation is bound to the target it was given: it ends when the target is destroyed, and
// the DO... play controls reach it through that target. A missing target is logged as an
// error and gives an empty handle, on which every call does nothing.
//
// Start values are taken when an animation starts (the frame after it was made, or when its
// delay is over). Shakes, punches, jumps, texts and gradients play at an even pace (ease
// Linear); other tweens ease OutQuad unless told otherwise. Shakes draw their offsets from
// the engine's random generator when they are made.
// Thread rules: main thread only, with a running engine.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/Math.h"
#include "engine/tween/TweenManager.h"

namespace engine {
class Camera;
class CanvasGroup;
class Component;
class Gradient;
class Graphic;
class Image;
class LayoutElement;
class Light;
class Outline;
class RectTransform;
class Slider;
class Text;
class Transform;
}  // namespace engine

namespace Common {

// How a rotation tween turns: Fast the short way to the end rotation; FastBeyond360 through
// the Euler angles as given (720 about y is two turns); WorldAxisAdd and LocalAxisAdd add the
// given Euler angles to the start rotation about the world or the object's own axes.
enum class RotateMode { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };
// The axis a look-at turns about (None: any rotation).
enum class AxisConstraint { None, X, Y, Z };
// What stands for the characters of a text tween not written yet: nothing, or random ones of
// a set (All: letters and digits; Custom: the given characters, or All when none are given).
enum class ScrambleMode { None, All, Uppercase, Lowercase, Numerals, Custom };

class UtilityTween {
 public:
  UtilityTween() = delete;
  using Tweener = engine::Tweener;
  using Sequence = engine::Sequence;
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;

  // ---- transforms ----
  static Tweener DOMove(engine::Transform* target, Vector3 endValue, float duration, bool snapping = false);
  static Tweener DOMoveX(engine::Transform* target, float endValue, float duration, bool snapping = false);
  static Tweener DOMoveY(engine::Transform* target, float endValue, float duration, bool snapping = false);
  static Tweener DOMoveZ(engine::Transform* target, float endValue, float duration, bool snapping = false);
  static Tweener DOLocalMove(engine::Transform* target, Vector3 endValue, float duration, bool snapping = false);
  static Tweener DOLocalMoveX(engine::Transform* target, float endValue, float duration, bool snapping = false);
  static Tweener DOLocalMoveY(engine::Transform* target, float endValue, float duration, bool snapping = false);
  static Tweener DOLocalMoveZ(engine::Transform* target, float endValue, float duration, bool snapping = false);
  static Sequence DOLocalJump(engine::Transform* target, Vector3 endValue, float jumpPower, int numJumps,
                              float duration, bool snapping = false);
  static Tweener DORotate(engine::Transform* target, Vector3 endValue, float duration,
                          RotateMode mode = RotateMode::Fast);
  static Tweener DOLocalRotate(engine::Transform* target, Vector3 endValue, float duration,
                               RotateMode mode = RotateMode::Fast);
  static Tweener DORotateQuaternion(engine::Transform* target, engine::Quaternion endValue, float duration);
  static Tweener DOLocalRotateQuaternion(engine::Transform* target, engine::Quaternion endValue, float duration);
  // Turns the target's forward axis towards a world point (`up`: the world up by default).
  static Tweener DOLookAt(engine::Transform* target, Vector3 towards, float duration,
                          AxisConstraint axisConstraint = AxisConstraint::None,
                          std::optional<Vector3> up = std::nullopt);
  static Tweener DOScale(engine::Transform* target, Vector3 endValue, float duration);
  static Tweener DOScale(engine::Transform* target, float endValue, float duration);
  static Tweener DOScaleX(engine::Transform* target, float endValue, float duration);
  static Tweener DOScaleY(engine::Transform* target, float endValue, float duration);
  static Tweener DOScaleZ(engine::Transform* target, float endValue, float duration);
  static Tweener DOPunchPosition(engine::Transform* target, Vector3 punch, float duration, int vibrato = 10,
                                 float elasticity = 1, bool snapping = false);
  static Tweener DOPunchRotation(engine::Transform* target, Vector3 punch, float duration, int vibrato = 10,
                                 float elasticity = 1);
  static Tweener DOPunchScale(engine::Transform* target, Vector3 punch, float duration, int vibrato = 10,
                              float elasticity = 1);
  static Tweener DOShakePosition(engine::Transform* target, float duration, float strength = 1, int vibrato = 10,
                                 float randomness = 90, bool snapping = false);
  static Tweener DOShakePosition(engine::Transform* target, float duration, Vector3 strength, int vibrato = 10,
                                 float randomness = 90, bool snapping = false);
  static Tweener DOShakeRotation(engine::Transform* target, float duration, float strength = 90, int vibrato = 10,
                                 float randomness = 90);
  static Tweener DOShakeRotation(engine::Transform* target, float duration, Vector3 strength, int vibrato = 10,
                                 float randomness = 90);
  static Tweener DOShakeScale(engine::Transform* target, float duration, float strength = 1, int vibrato = 10,
                              float randomness = 90);
  static Tweener DOShakeScale(engine::Transform* target, float duration, Vector3 strength, int vibrato = 10,
                              float randomness = 90);

  // ---- cameras (shakes move the camera's transform) ----
  static Tweener DOShakePosition(engine::Camera* target, float duration, float strength = 3, int vibrato = 10,
                                 float randomness = 90);
  static Tweener DOShakePosition(engine::Camera* target, float duration, Vector3 strength, int vibrato = 10,
                                 float randomness = 90);
  static Tweener DOShakeRotation(engine::Camera* target, float duration, float strength = 90, int vibrato = 10,
                                 float randomness = 90);
  static Tweener DOShakeRotation(engine::Camera* target, float duration, Vector3 strength, int vibrato = 10,
                                 float randomness = 90);
  static Tweener DOOrthoSize(engine::Camera* target, float endValue, float duration);
  static Tweener DONearClipPlane(engine::Camera* target, float endValue, float duration);
  // The viewport in pixels of the screen, and in units of the screen.
  static Tweener DOPixelRect(engine::Camera* target, engine::Rect endValue, float duration);
  static Tweener DORect(engine::Camera* target, engine::Rect endValue, float duration);

  // ---- lights ----
  static Tweener DOShadowStrength(engine::Light* target, float endValue, float duration);

  // ---- graphics (images and texts are graphics) and outline effects ----
  static Tweener DOColor(engine::Graphic* target, engine::Color endValue, float duration);
  static Tweener DOColor(engine::Outline* target, engine::Color endValue, float duration);
  static Tweener DOFade(engine::Graphic* target, float endValue, float duration);
  static Tweener DOFade(engine::Outline* target, float endValue, float duration);
  static Tweener DOFade(engine::CanvasGroup* target, float endValue, float duration);
  // Moves the colour by the tween's change each frame, so several of these on one graphic add up.
  static Tweener DOBlendableColor(engine::Graphic* target, engine::Color endValue, float duration);
  // The outline's distance.
  static Tweener DOScale(engine::Outline* target, Vector2 endValue, float duration);
  // Through the colours of the gradient's colour keys (with the gradient's alpha there), one
  // tween per key, each as long as its share of the gradient.
  static Sequence DOGradientColor(engine::Image* target, const engine::Gradient& gradient, float duration);
  static Tweener DOFillAmount(engine::Image* target, float endValue, float duration);
  // Writes `endValue` out character by character over the text there was. With
  // richTextEnabled, tags (from "<" to ">") are copied whole and take no time.
  static Tweener DOText(engine::Text* target, const std::string& endValue, float duration, bool richTextEnabled = true,
                        ScrambleMode scrambleMode = ScrambleMode::None, const std::string& scrambleChars = "");

  // ---- rectangle transforms ----
  static Tweener DOAnchorPos(engine::RectTransform* target, Vector2 endValue, float duration, bool snapping = false);
  static Tweener DOAnchorPos3D(engine::RectTransform* target, Vector3 endValue, float duration, bool snapping = false);
  static Tweener DOAnchorPosX(engine::RectTransform* target, float endValue, float duration, bool snapping = false);
  static Tweener DOAnchorPosY(engine::RectTransform* target, float endValue, float duration, bool snapping = false);
  static Sequence DOJumpAnchorPos(engine::RectTransform* target, Vector2 endValue, float jumpPower, int numJumps,
                                  float duration, bool snapping = false);
  static Tweener DOPunchAnchorPos(engine::RectTransform* target, Vector2 punch, float duration, int vibrato = 10,
                                  float elasticity = 1, bool snapping = false);
  static Tweener DOShakeAnchorPos(engine::RectTransform* target, float duration, float strength = 100, int vibrato = 10,
                                  float randomness = 90, bool snapping = false);
  static Tweener DOShakeAnchorPos(engine::RectTransform* target, float duration, Vector2 strength, int vibrato = 10,
                                  float randomness = 90, bool snapping = false);
  static Tweener DOSizeDelta(engine::RectTransform* target, Vector2 endValue, float duration, bool snapping = false);

  // ---- layout elements (width and height together) ----
  static Tweener DOFlexibleSize(engine::LayoutElement* target, Vector2 endValue, float duration, bool snapping = false);
  static Tweener DOMinSize(engine::LayoutElement* target, Vector2 endValue, float duration, bool snapping = false);
  static Tweener DOPreferredSize(engine::LayoutElement* target, Vector2 endValue, float duration,
                                 bool snapping = false);

  // ---- sliders ----
  static Tweener DOValue(engine::Slider* target, float endValue, float duration, bool snapping = false);

  // ---- play controls for every animation bound to `target`; each returns how many it reached ----
  static int DOPlay(const engine::Component* target);
  static int DOPause(const engine::Component* target);
  static int DOPlayForward(const engine::Component* target);
  static int DOPlayBackwards(const engine::Component* target);
  static int DOSmoothRewind(const engine::Component* target);
  static int DORestart(const engine::Component* target, bool includeDelay = true);
  static int DORewind(const engine::Component* target, bool includeDelay = true);

  // ---- the rest ----
  // The same handle, with the ease set.
  static Tweener SetTweenEase(Tweener tweener, engine::Ease ease);
  static Sequence SetTweenEase(Sequence sequence, engine::Ease ease);
  static Sequence SequenceAppend(Sequence sequence, Tweener tweener);
  // A free value from startValue to endValue; complateAC (if set) when it completes.
  static Tweener TweenTo(std::function<void(float)> setter, float startValue, float endValue, float duration,
                         std::function<void()> complateAC = {});
  // A 3-vector from what `getter` gives when the tween starts to endValue.
  static Tweener TweenTo(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
                         float duration, std::function<void()> complateAC = {});
};

}  // namespace Common
