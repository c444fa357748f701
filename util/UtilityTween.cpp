/*
 * Builds tweens for transforms, cameras, lights, layout and UI elements, and passes play controls
 * on to the tween manager. A builder with a target logs and returns an empty handle when it is
 * null; otherwise it gives the manager closures that read and write one property. Value runs to an
 * end value, Shaped draws a shape from a start value taken when the tween starts, and Around and
 * Jump build on Shaped. The closures keep the target as a raw pointer and may run only while it
 * exists. SetTarget registers that pointer, and the play controls look tweens up by it.
 */
#include "util/UtilityTween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/tween/TweenShapes.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Gradient.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace Common {

using engine::Color;
using engine::Ease;
using engine::Quaternion;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using Tweener = engine::Tweener;
using Sequence = engine::Sequence;

namespace {

engine::TweenManager& Manager() { return engine::TweenManager::Get(); }

// True means the caller must stop: the builders then return an empty handle and the play controls
// 0. `operation` is the public name, so that a shared helper still reports the method that was
// called.
bool Missing(const void* target, const char* operation) {
  if (target) return false;
  engine::Debug::LogError(std::string("UtilityTween.") + operation + ": no target; nothing was animated");
  return true;
}

float Snap(float v, bool on) { return on ? std::round(v) : v; }
Vector2 Snap(Vector2 v, bool on) { return {Snap(v.x, on), Snap(v.y, on)}; }
Vector3 Snap(Vector3 v, bool on) { return {Snap(v.x, on), Snap(v.y, on), Snap(v.z, on)}; }

// Returns a reference into `v`, so callers pass a named copy, change it there and write it back
// whole. An axis other than 0 or 1 means z.
float& At(Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// A tween of a value of the target from its value at the start to `end`.
template <class T>
Tweener Value(engine::Object* target, std::function<T()> get, std::function<void(T)> set, T end, float duration,
              bool snapping = false) {
  return Manager().To(std::move(get), std::move(set), end, duration).SetSnapping(snapping).SetTarget(target);
}

// A tween of a shape around the target's start value: `show` gets the start value, the eased
// share and the snapping switch.
template <class T>
Tweener Shaped(engine::Object* target, std::function<T()> take, std::function<void(const T&, float, bool)> show,
               float duration, bool snapping = false) {
  // The two closures share this one object: the first fills it when the tween starts, the second
  // reads it at each update. Captured by value, each would have its own copy and `show` would keep
  // seeing a default T. The shapes drawn here compute from the start value and not from the
  // current one, so an update overwrites changes made to the property meanwhile.
  auto start = std::make_shared<T>();
  return Manager()
      .Custom([start, take = std::move(take)] { *start = take(); },
              [start, show = std::move(show)](float share, bool snap) { show(*start, share, snap); }, duration)
      .SetSnapping(snapping)
      .SetTarget(target);
}

// ---- transforms ----

std::function<Vector3()> GetPosition(Transform* t, bool local) {
  return [t, local] { return local ? t->LocalPosition() : t->Position(); };
}
std::function<void(Vector3)> SetPosition(Transform* t, bool local) {
  return [t, local](Vector3 p) { local ? t->SetLocalPosition(p) : t->SetPosition(p); };
}

Tweener PositionAxis(Transform* t, int axis, float end, float duration, bool snapping, bool local,
                     const char* operation) {
  if (Missing(t, operation)) return {};
  auto get = GetPosition(t, local);
  auto set = SetPosition(t, local);
  // Reads the whole position again at each update and replaces one component, so tweens on
  // different axes of one transform can run together. With (1, 2, 3), axis 1 and v = 5 it writes
  // (1, 5, 3), and takes over whatever moved x and z in the meantime.
  return Value<float>(
      t,
      [get, axis] {
        Vector3 p = get();
        return At(p, axis);
      },
      [get, set, axis](float v) {
        Vector3 p = get();
        At(p, axis) = v;
        set(p);
      },
      end, duration, snapping);
}

Tweener ScaleAxis(Transform* t, int axis, float end, float duration, const char* operation) {
  if (Missing(t, operation)) return {};
  return Value<float>(
      t,
      [t, axis] {
        Vector3 s = t->LocalScale();
        return At(s, axis);
      },
      [t, axis](float v) {
        Vector3 s = t->LocalScale();
        At(s, axis) = v;
        t->SetLocalScale(s);
      },
      end, duration);
}

std::function<Quaternion()> GetRotation(Transform* t, bool local) {
  return [t, local] { return local ? t->LocalRotation() : t->Rotation(); };
}
std::function<void(Quaternion)> SetRotation(Transform* t, bool local) {
  return [t, local](Quaternion q) { local ? t->SetLocalRotation(q) : t->SetRotation(q); };
}

// `end` holds Euler angles. For the two Fast modes it is the rotation to arrive at; for the two
// Add modes it is the turn to make from the start rotation. With `local` both are relative to the
// parent.
Tweener Rotate(Transform* t, Vector3 end, float duration, RotateMode mode, bool local, const char* operation) {
  if (Missing(t, operation)) return {};
  auto set = SetRotation(t, local);
  return Shaped<Quaternion>(
      t, GetRotation(t, local),
      [set, end, mode](const Quaternion& q0, float e, bool) {
        switch (mode) {
          // The angles become an orientation first, so whole turns in them are lost: (0, 370, 0)
          // leads to the same orientation as (0, 10, 0).
          case RotateMode::Fast:
            set(engine::Slerp(q0, Quaternion::Euler(end), e));
            break;
          // The angles themselves are interpolated, so turns beyond 360 degrees are really made:
          // from 0 to a y of 720, a share of 0.25 shows 180 and the object goes round twice.
          case RotateMode::FastBeyond360: {
            const Vector3 e0 = q0.EulerAngles();
            set(Quaternion::Euler(e0 + (end - e0) * e));
            break;
          }
          // The growing turn stands on the left of the start rotation, which turns about the fixed
          // axes of the space the rotation is given in, the parent's when `local` is set.
          case RotateMode::WorldAxisAdd:
            set(Quaternion::Euler(end * e) * q0);
            break;
          // On the right of the start rotation the same turn goes about the object's own axes as
          // they stood at the start.
          case RotateMode::LocalAxisAdd:
            set(q0 * Quaternion::Euler(end * e));
            break;
        }
      },
      duration);
}

Tweener RotateTo(Transform* t, Quaternion end, float duration, bool local, const char* operation) {
  if (Missing(t, operation)) return {};
  auto set = SetRotation(t, local);
  return Shaped<Quaternion>(
      t, GetRotation(t, local), [set, end](const Quaternion& q0, float e, bool) { set(engine::Slerp(q0, end, e)); },
      duration);
}

// A punch or a shake around a start value: `offset` gives the offset at an eased share.
template <class T>
Tweener Around(engine::Object* target, std::function<T()> get, std::function<void(T)> set,
               std::function<Vector3(float)> offset, float duration, bool snapping) {
  // Works from the captured start at each update, so the offsets do not add up, and an offset of
  // zero at the end puts the start value back. The ease is Linear because the offset function
  // already shapes the movement over time; another ease would stretch and squeeze the waves.
  return Shaped<T>(
             target, std::move(get),
             [set = std::move(set), offset = std::move(offset)](const T& start, float e, bool snap) {
               // The offset is a Vector3 for each kind of value. A Vector2 ignores z, a Quaternion
               // takes the three numbers as Euler angles turned about its own start axes, and
               // rotations are not snapped.
               const Vector3 o = offset(e);
               if constexpr (std::is_same_v<T, Vector2>) {
                 set(Snap(Vector2{start.x + o.x, start.y + o.y}, snap));
               } else if constexpr (std::is_same_v<T, Quaternion>) {
                 set(start * Quaternion::Euler(o));
               } else {
                 set(Snap(start + o, snap));
               }
             },
             duration, snapping)
      .SetEase(Ease::Linear);
}

std::function<Vector3(float)> Punch(Vector3 punch, int vibrato, float elasticity) {
  return [=](float e) { return punch * engine::PunchWave(e, vibrato, elasticity); };
}

std::function<Vector3(float)> Shake(float duration, Vector3 strength, int vibrato, float randomness, bool threeD) {
  // Worked out once, when the tween is built and not at its start, so replaying the tween shakes
  // along the same list. The shared pointer lets copies of the std::function use one list instead
  // of copying it.
  auto offsets =
      std::make_shared<std::vector<Vector3>>(engine::ShakeOffsets(duration, strength, vibrato, randomness, threeD));
  return [offsets](float e) { return engine::ShakeAt(*offsets, e); };
}

Tweener ShakePosition(Transform* t, float duration, Vector3 strength, int vibrato, float randomness, bool snapping,
                      engine::Object* target) {
  return Around<Vector3>(target, GetPosition(t, true), SetPosition(t, true),
                         Shake(duration, strength, vibrato, randomness, strength.z != 0), duration, snapping);
}

Tweener ShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato, float randomness,
                      engine::Object* target) {
  return Around<Quaternion>(target, GetRotation(t, true), SetRotation(t, true),
                            Shake(duration, strength, vibrato, randomness, strength.z != 0), duration, false);
}

// A jump: straight from the start to the end, with arcs upwards on the way; a sequence holding
// the one tween, so the caller can add to it.
Sequence Jump(engine::Object* target, std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end,
              float jumpPower, int numJumps, float duration, bool snapping) {
  Tweener arcs = Shaped<Vector3>(
                     target, std::move(get),
                     [set = std::move(set), end, jumpPower, numJumps](const Vector3& start, float e, bool snap) {
                       // The height is added to the straight path, not to the start: going from y
                       // 0 to y 4 with jumpPower 2, the share 0.5 gives 2 plus twice JumpArc.
                       // Snapping comes last, so the arc is rounded with the rest. Linear ease
                       // keeps the speed along the path even.
                       Vector3 p = start + (end - start) * e;
                       p.y += jumpPower * engine::JumpArc(e, numJumps);
                       set(Snap(p, snap));
                     },
                     duration, snapping)
                     .SetEase(Ease::Linear);
  // Append and SetTarget act on the sequence behind the handle, so `jump` can be returned
  // afterwards. The inner tween and the sequence both carry the target.
  Sequence jump = Manager().NewSequence();
  jump.Append(arcs).SetTarget(target);
  return jump;
}

// ---- texts ----

const std::u32string& ScrambleSet(ScrambleMode mode, const std::u32string& custom) {
  static const std::u32string upper = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const std::u32string lower = U"abcdefghijklmnopqrstuvwxyz";
  static const std::u32string digits = U"0123456789";
  static const std::u32string all = upper + lower + digits;
  switch (mode) {
    case ScrambleMode::Uppercase:
      return upper;
    case ScrambleMode::Lowercase:
      return lower;
    case ScrambleMode::Numerals:
      return digits;
    case ScrambleMode::Custom:
      // An empty custom set falls back to letters and digits, so the set returned is never empty
      // and WriteOut has a character to draw. The result may refer to `custom`, which must outlive
      // its use.
      return custom.empty() ? all : custom;
    default:
      return all;
  }
}

// The text at `share` of the way from `from` to `to`: the written part of `to`, then scrambled
// characters or the rest of `from` where `to` is not written yet.
std::string WriteOut(const std::u32string& from, const std::u32string& to, float share, bool richText,
                     ScrambleMode mode, const std::u32string& custom) {
  struct Piece {
    size_t begin, length;
    bool tag;
  };
  std::vector<Piece> pieces;
  size_t visible = 0;
  // Splits `to` into pieces: with rich text a "<" and everything up to the next ">" form one tag,
  // and a "<" without a ">" counts as an ordinary character. "a<b>c</b>d" gives five pieces, of
  // which three are visible.
  for (size_t i = 0; i < to.size();) {
    const size_t close = richText && to[i] == U'<' ? to.find(U'>', i) : std::u32string::npos;
    if (close != std::u32string::npos) {
      pieces.push_back({i, close + 1 - i, true});
      i = close + 1;
    } else {
      pieces.push_back({i, 1, false});
      ++visible;
      ++i;
    }
  }
  // Counts visible characters only: of 10, a share of 0.55 writes 5. The 1e-4 keeps a product that
  // float arithmetic leaves just under a whole number from losing a character, the clamp handles
  // an ease that goes below 0, and a share of 1 or more writes everything.
  const size_t written =
      share >= 1 ? visible
                 : static_cast<size_t>(std::floor(std::clamp(share, 0.0f, 1.0f) * static_cast<float>(visible) + 1e-4f));
  std::u32string out;
  size_t count = 0;
  for (const Piece& p : pieces) {
    // Stops at the first visible character beyond the count, not right after the last written one,
    // so tags standing between them are taken along. With 2 written, "a<b>c</b>d" gives
    // "a<b>c</b>", closing tag included.
    if (!p.tag && count == written) break;
    out.append(to, p.begin, p.length);
    if (!p.tag) ++count;
  }
  if (written < visible) {
    if (mode != ScrambleMode::None) {
      const std::u32string& set = ScrambleSet(mode, custom);
      // One random character for each one not yet written, so the visible length stays that of
      // `to` throughout. The draws come from engine::Random at each update, so a running scramble
      // also advances that generator for its other users.
      for (size_t i = written; i < visible; ++i)
        out += set[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(set.size())))];
    } else if (from.size() > written) {
      // Keeps the old text's tail from the same index on: with "hello" turning into "bye", 1
      // written gives "bello" and 2 gives "byllo". Once all are written this branch is skipped and
      // the extra "lo" goes away in one step.
      out.append(from, written);
    }
  }
  return engine::utf8::Encode(out);
}

}  // namespace

// ---- transforms ----

Tweener UtilityTween::DOMove(Transform* target, Vector3 endValue, float duration, bool snapping) {
  if (Missing(target, "DOMove")) return {};
  return Value<Vector3>(target, GetPosition(target, false), SetPosition(target, false), endValue, duration, snapping);
}
Tweener UtilityTween::DOMoveX(Transform* t, float v, float d, bool s) {
  return PositionAxis(t, 0, v, d, s, false, "DOMoveX");
}
Tweener UtilityTween::DOMoveY(Transform* t, float v, float d, bool s) {
  return PositionAxis(t, 1, v, d, s, false, "DOMoveY");
}
Tweener UtilityTween::DOMoveZ(Transform* t, float v, float d, bool s) {
  return PositionAxis(t, 2, v, d, s, false, "DOMoveZ");
}

Tweener UtilityTween::DOLocalMove(Transform* target, Vector3 endValue, float duration, bool snapping) {
  if (Missing(target, "DOLocalMove")) return {};
  return Value<Vector3>(target, GetPosition(target, true), SetPosition(target, true), endValue, duration, snapping);
}
Tweener UtilityTween::DOLocalMoveX(Transform* t, float v, float d, bool s) {
  return PositionAxis(t, 0, v, d, s, true, "DOLocalMoveX");
}
Tweener UtilityTween::DOLocalMoveY(Transform* t, float v, float d, bool s) {
  return PositionAxis(t, 1, v, d, s, true, "DOLocalMoveY");
}
Tweener UtilityTween::DOLocalMoveZ(Transform* t, float v, float d, bool s) {
  return PositionAxis(t, 2, v, d, s, true, "DOLocalMoveZ");
}

Sequence UtilityTween::DOLocalJump(Transform* target, Vector3 endValue, float jumpPower, int numJumps, float duration,
                                   bool snapping) {
  if (Missing(target, "DOLocalJump")) return {};
  return Jump(target, GetPosition(target, true), SetPosition(target, true), endValue, jumpPower, numJumps, duration,
              snapping);
}

Tweener UtilityTween::DORotate(Transform* t, Vector3 v, float d, RotateMode m) {
  return Rotate(t, v, d, m, false, "DORotate");
}
Tweener UtilityTween::DOLocalRotate(Transform* t, Vector3 v, float d, RotateMode m) {
  return Rotate(t, v, d, m, true, "DOLocalRotate");
}
Tweener UtilityTween::DORotateQuaternion(Transform* t, Quaternion v, float d) {
  return RotateTo(t, v, d, false, "DORotateQuaternion");
}
Tweener UtilityTween::DOLocalRotateQuaternion(Transform* t, Quaternion v, float d) {
  return RotateTo(t, v, d, true, "DOLocalRotateQuaternion");
}

// The turn is fixed when the tween starts: `towards` is a point and not an object, and the
// position is read once, so moving the target later does not change the rotation it ends at. `up`
// defaults to the y axis.
Tweener UtilityTween::DOLookAt(Transform* target, Vector3 towards, float duration, AxisConstraint axisConstraint,
                               std::optional<Vector3> up) {
  if (Missing(target, "DOLookAt")) return {};
  struct Turn {
    Quaternion from, to;
  };
  const Vector3 upAxis = up.value_or(Vector3{0, 1, 0});
  return Shaped<Turn>(
      target,
      [target, towards, upAxis, axisConstraint] {
        Turn turn{target->Rotation(), target->Rotation()};
        const Vector3 dir = towards - target->Position();
        // Without a distance there is no direction to look in. `from` and `to` are still the same
        // here, so the tween runs its full time without turning.
        if (dir.Magnitude() < 1e-6f) {
          engine::Debug::LogWarning("UtilityTween.DOLookAt: the point is where the object is; it keeps its rotation");
          return turn;
        }
        turn.to = engine::LookRotation(dir, upAxis);
        if (axisConstraint != AxisConstraint::None) {
          // Only the constrained Euler angle turns.
          Vector3 e = turn.from.EulerAngles();
          Vector3 goal = turn.to.EulerAngles();
          // None is excluded above, so what is neither X nor Y is Z. With angles (10, 20, 30) now,
          // (40, 90, 0) facing the point and Y, the goal becomes (10, 90, 30).
          const int axis = axisConstraint == AxisConstraint::X ? 0 : axisConstraint == AxisConstraint::Y ? 1 : 2;
          At(e, axis) = At(goal, axis);
          turn.to = Quaternion::Euler(e);
        }
        return turn;
      },
      [target](const Turn& turn, float e, bool) { target->SetRotation(engine::Slerp(turn.from, turn.to, e)); },
      duration);
}

Tweener UtilityTween::DOScale(Transform* target, Vector3 endValue, float duration) {
  if (Missing(target, "DOScale")) return {};
  return Value<Vector3>(
      target, [target] { return target->LocalScale(); }, [target](Vector3 s) { target->SetLocalScale(s); }, endValue,
      duration);
}
Tweener UtilityTween::DOScale(Transform* target, float endValue, float duration) {
  return DOScale(target, Vector3{endValue, endValue, endValue}, duration);
}
Tweener UtilityTween::DOScaleX(Transform* t, float v, float d) { return ScaleAxis(t, 0, v, d, "DOScaleX"); }
Tweener UtilityTween::DOScaleY(Transform* t, float v, float d) { return ScaleAxis(t, 1, v, d, "DOScaleY"); }
Tweener UtilityTween::DOScaleZ(Transform* t, float v, float d) { return ScaleAxis(t, 2, v, d, "DOScaleZ"); }

Tweener UtilityTween::DOPunchPosition(Transform* target, Vector3 punch, float duration, int vibrato, float elasticity,
                                      bool snapping) {
  if (Missing(target, "DOPunchPosition")) return {};
  return Around<Vector3>(target, GetPosition(target, true), SetPosition(target, true),
                         Punch(punch, vibrato, elasticity), duration, snapping);
}
Tweener UtilityTween::DOPunchRotation(Transform* target, Vector3 punch, float duration, int vibrato, float elasticity) {
  if (Missing(target, "DOPunchRotation")) return {};
  return Around<Quaternion>(target, GetRotation(target, true), SetRotation(target, true),
                            Punch(punch, vibrato, elasticity), duration, false);
}
Tweener UtilityTween::DOPunchScale(Transform* target, Vector3 punch, float duration, int vibrato, float elasticity) {
  if (Missing(target, "DOPunchScale")) return {};
  // Added to the scale, not multiplied with it: where PunchWave gives 1, a punch of 0.5 takes a
  // scale of 1 to 1.5 and one of 10 to 10.5.
  return Around<Vector3>(
      target, [target] { return target->LocalScale(); }, [target](Vector3 s) { target->SetLocalScale(s); },
      Punch(punch, vibrato, elasticity), duration, false);
}

Tweener UtilityTween::DOShakePosition(Transform* t, float d, float s, int v, float r, bool snap) {
  // The same strength goes to z, so a non-zero `s` shakes in three dimensions; a shake in the
  // plane needs the Vector3 form with z = 0.
  return DOShakePosition(t, d, Vector3{s, s, s}, v, r, snap);
}
Tweener UtilityTween::DOShakePosition(Transform* target, float duration, Vector3 strength, int vibrato,
                                      float randomness, bool snapping) {
  if (Missing(target, "DOShakePosition")) return {};
  return ShakePosition(target, duration, strength, vibrato, randomness, snapping, target);
}
Tweener UtilityTween::DOShakeRotation(Transform* t, float d, float s, int v, float r) {
  return DOShakeRotation(t, d, Vector3{s, s, s}, v, r);
}
Tweener UtilityTween::DOShakeRotation(Transform* target, float duration, Vector3 strength, int vibrato,
                                      float randomness) {
  if (Missing(target, "DOShakeRotation")) return {};
  return ShakeRotation(target, duration, strength, vibrato, randomness, target);
}
Tweener UtilityTween::DOShakeScale(Transform* t, float d, float s, int v, float r) {
  return DOShakeScale(t, d, Vector3{s, s, s}, v, r);
}
Tweener UtilityTween::DOShakeScale(Transform* target, float duration, Vector3 strength, int vibrato, float randomness) {
  if (Missing(target, "DOShakeScale")) return {};
  return Around<Vector3>(
      target, [target] { return target->LocalScale(); }, [target](Vector3 s) { target->SetLocalScale(s); },
      Shake(duration, strength, vibrato, randomness, strength.z != 0), duration, false);
}

// ---- cameras ----

Tweener UtilityTween::DOShakePosition(engine::Camera* c, float d, float s, int v, float r) {
  return DOShakePosition(c, d, Vector3{s, s, s}, v, r);
}
Tweener UtilityTween::DOShakePosition(engine::Camera* target, float duration, Vector3 strength, int vibrato,
                                      float randomness) {
  if (Missing(target, "DOShakePosition")) return {};
  // The camera's transform is shaken in local space, so a camera that hangs under a moving parent
  // goes on following it. The tween belongs to the camera, so DOPause and DOPlay need the camera
  // and not its transform.
  return ShakePosition(&target->GetTransform(), duration, strength, vibrato, randomness, false, target);
}
Tweener UtilityTween::DOShakeRotation(engine::Camera* c, float d, float s, int v, float r) {
  return DOShakeRotation(c, d, Vector3{s, s, s}, v, r);
}
Tweener UtilityTween::DOShakeRotation(engine::Camera* target, float duration, Vector3 strength, int vibrato,
                                      float randomness) {
  if (Missing(target, "DOShakeRotation")) return {};
  return ShakeRotation(&target->GetTransform(), duration, strength, vibrato, randomness, target);
}
Tweener UtilityTween::DOOrthoSize(engine::Camera* target, float endValue, float duration) {
  if (Missing(target, "DOOrthoSize")) return {};
  return Value<float>(
      target, [target] { return target->orthographicSize; }, [target](float v) { target->orthographicSize = v; },
      endValue, duration);
}

Tweener UtilityTween::DONearClipPlane(engine::Camera* target, float endValue, float duration) {
  if (Missing(target, "DONearClipPlane")) return {};
  return Value<float>(
      target, [target] { return target->nearClipPlane; }, [target](float v) { target->nearClipPlane = v; }, endValue,
      duration);
}

Tweener UtilityTween::DOPixelRect(engine::Camera* target, engine::Rect endValue, float duration) {
  if (Missing(target, "DOPixelRect")) return {};
  return Value<engine::Rect>(
      target, [target] { return target->PixelRect(); }, [target](engine::Rect r) { target->SetPixelRect(r); },
      endValue, duration);
}

Tweener UtilityTween::DORect(engine::Camera* target, engine::Rect endValue, float duration) {
  if (Missing(target, "DORect")) return {};
  return Value<engine::Rect>(
      target, [target] { return target->rect; }, [target](engine::Rect r) { target->rect = r; }, endValue, duration);
}

// ---- lights ----

Tweener UtilityTween::DOShadowStrength(engine::Light* target, float endValue, float duration) {
  if (Missing(target, "DOShadowStrength")) return {};
  return Value<float>(
      target, [target] { return target->shadowStrength; }, [target](float v) { target->shadowStrength = v; },
      endValue, duration);
}

// ---- graphics and outline effects ----

Tweener UtilityTween::DOColor(engine::Graphic* target, Color endValue, float duration) {
  if (Missing(target, "DOColor")) return {};
  return Value<Color>(
      target, [target] { return target->GetColor(); }, [target](Color c) { target->SetColor(c); }, endValue, duration);
}
Tweener UtilityTween::DOColor(engine::Outline* target, Color endValue, float duration) {
  if (Missing(target, "DOColor")) return {};
  return Value<Color>(
      target, [target] { return target->EffectColor(); }, [target](Color c) { target->SetEffectColor(c); }, endValue,
      duration);
}
// Reads the colour again at each update and changes only its alpha, so red, green and blue set by
// other code in the meantime are kept. DOColor writes alpha too, so run together on one target the
// two overwrite each other's alpha.
Tweener UtilityTween::DOFade(engine::Graphic* target, float endValue, float duration) {
  if (Missing(target, "DOFade")) return {};
  return Value<float>(
      target, [target] { return target->GetColor().a; },
      [target](float a) {
        Color c = target->GetColor();
        c.a = a;
        target->SetColor(c);
      },
      endValue, duration);
}
Tweener UtilityTween::DOFade(engine::Outline* target, float endValue, float duration) {
  if (Missing(target, "DOFade")) return {};
  return Value<float>(
      target, [target] { return target->EffectColor().a; },
      [target](float a) {
        Color c = target->EffectColor();
        c.a = a;
        target->SetEffectColor(c);
      },
      endValue, duration);
}
Tweener UtilityTween::DOFade(engine::CanvasGroup* target, float endValue, float duration) {
  if (Missing(target, "DOFade")) return {};
  return Value<float>(
      target, [target] { return target->Alpha(); }, [target](float a) { target->SetAlpha(a); }, endValue, duration);
}

// Adds only what changed since its last update, so several of these tweens on one graphic sum up
// instead of overwriting each other. With red going from 0 to 1, the share 0.5 adds 0.5 and the
// share 1 another 0.5; if other code added 0.2 in between, SetColor is given 1.2.
Tweener UtilityTween::DOBlendableColor(engine::Graphic* target, Color endValue, float duration) {
  if (Missing(target, "DOBlendableColor")) return {};
  struct Blend {
    Color from, last;
  };
  auto blend = std::make_shared<Blend>();
  // `from` and `last` start equal, so the first update adds only the step made so far; a `last` of
  // zero would add the whole start colour once more.
  return Manager()
      .Custom([target, blend] { blend->from = blend->last = target->GetColor(); },
              [target, blend, endValue](float e, bool) {
                const Color now = Color::Lerp(blend->from, endValue, e);
                Color c = target->GetColor();
                c = {c.r + now.r - blend->last.r, c.g + now.g - blend->last.g, c.b + now.b - blend->last.b,
                     c.a + now.a - blend->last.a};
                target->SetColor(c);
                // Has to follow each write: without it the next update would add the same step
                // again.
                blend->last = now;
              },
              duration)
      .SetTarget(target);
}

// For an outline the scale is its effect distance; the transform is left alone.
Tweener UtilityTween::DOScale(engine::Outline* target, Vector2 endValue, float duration) {
  if (Missing(target, "DOScale")) return {};
  return Value<Vector2>(
      target, [target] { return target->EffectDistance(); }, [target](Vector2 d) { target->SetEffectDistance(d); },
      endValue, duration);
}

Sequence UtilityTween::DOGradientColor(engine::Image* target, const engine::Gradient& gradient, float duration) {
  if (Missing(target, "DOGradientColor")) return {};
  Sequence s = Manager().NewSequence();
  // The time of the key before, so each part lasts its share of the duration. Keys at 0, 0.25 and
  // 1 with a duration of 4 give parts of 0, 1 and 3 seconds, the first of which brings in the
  // starting colour. The keys must come in rising order, or a part would get a negative length.
  float previous = 0;
  for (const engine::GradientColorKey& key : gradient.ColorKeys()) {
    s.Append(DOColor(target, gradient.Evaluate(key.time), duration * (key.time - previous)).SetEase(Ease::Linear));
    previous = key.time;
  }
  return s.SetTarget(target);
}

Tweener UtilityTween::DOFillAmount(engine::Image* target, float endValue, float duration) {
  if (Missing(target, "DOFillAmount")) return {};
  return Value<float>(
      target, [target] { return target->FillAmount(); }, [target](float v) { target->SetFillAmount(v); }, endValue,
      duration);
}

Tweener UtilityTween::DOText(engine::Text* target, const std::string& endValue, float duration, bool richTextEnabled,
                             ScrambleMode scrambleMode, const std::string& scrambleChars) {
  if (Missing(target, "DOText")) return {};
  // Filled when the tween starts, so text set between building and starting is still what gets
  // replaced. `to` and `custom` are decoded once here and copied into the closure, which outlives
  // the string arguments.
  auto from = std::make_shared<std::u32string>();
  const std::u32string to = engine::utf8::Decode(endValue);
  const std::u32string custom = engine::utf8::Decode(scrambleChars);
  // Linear ease writes at an even rate: 10 characters in 2 seconds show 2 of them after 0.5
  // seconds.
  return Manager()
      .Custom([target, from] { *from = engine::utf8::Decode(target->GetText()); },
              [=](float e, bool) { target->SetText(WriteOut(*from, to, e, richTextEnabled, scrambleMode, custom)); },
              duration)
      .SetEase(Ease::Linear)
      .SetTarget(target);
}

// ---- rectangle transforms ----

Tweener UtilityTween::DOAnchorPos(engine::RectTransform* target, Vector2 endValue, float duration, bool snapping) {
  if (Missing(target, "DOAnchorPos")) return {};
  return Value<Vector2>(
      target, [target] { return target->AnchoredPosition(); }, [target](Vector2 p) { target->SetAnchoredPosition(p); },
      endValue, duration, snapping);
}
Tweener UtilityTween::DOAnchorPos3D(engine::RectTransform* target, Vector3 endValue, float duration, bool snapping) {
  if (Missing(target, "DOAnchorPos3D")) return {};
  return Value<Vector3>(
      target, [target] { return target->AnchoredPosition3D(); },
      [target](Vector3 p) { target->SetAnchoredPosition3D(p); }, endValue, duration, snapping);
}
Tweener UtilityTween::DOAnchorPosX(engine::RectTransform* target, float endValue, float duration, bool snapping) {
  if (Missing(target, "DOAnchorPosX")) return {};
  // Takes the current y along at each update, so DOAnchorPosX and DOAnchorPosY can run together,
  // for instance with different durations.
  return Value<float>(
      target, [target] { return target->AnchoredPosition().x; },
      [target](float x) {
        target->SetAnchoredPosition({x, target->AnchoredPosition().y});
      },
      endValue, duration, snapping);
}
Tweener UtilityTween::DOAnchorPosY(engine::RectTransform* target, float endValue, float duration, bool snapping) {
  if (Missing(target, "DOAnchorPosY")) return {};
  return Value<float>(
      target, [target] { return target->AnchoredPosition().y; },
      [target](float y) {
        target->SetAnchoredPosition({target->AnchoredPosition().x, y});
      },
      endValue, duration, snapping);
}

Sequence UtilityTween::DOJumpAnchorPos(engine::RectTransform* target, Vector2 endValue, float jumpPower, int numJumps,
                                       float duration, bool snapping) {
  if (Missing(target, "DOJumpAnchorPos")) return {};
  return Jump(
      target,
      [target] {
        // Jump works on Vector3, so z is 0 on the way in and dropped on the way out; the write
        // goes through the two-dimensional setter.
        const Vector2 p = target->AnchoredPosition();
        return Vector3{p.x, p.y, 0};
      },
      [target](Vector3 p) {
        target->SetAnchoredPosition({p.x, p.y});
      },
      Vector3{endValue.x, endValue.y, 0}, jumpPower, numJumps, duration, snapping);
}

Tweener UtilityTween::DOPunchAnchorPos(engine::RectTransform* target, Vector2 punch, float duration, int vibrato,
                                       float elasticity, bool snapping) {
  if (Missing(target, "DOPunchAnchorPos")) return {};
  return Around<Vector2>(
      target, [target] { return target->AnchoredPosition(); }, [target](Vector2 p) { target->SetAnchoredPosition(p); },
      Punch(Vector3{punch.x, punch.y, 0}, vibrato, elasticity), duration, snapping);
}
Tweener UtilityTween::DOShakeAnchorPos(engine::RectTransform* t, float d, float s, int v, float r, bool snap) {
  return DOShakeAnchorPos(t, d, Vector2{s, s}, v, r, snap);
}
Tweener UtilityTween::DOShakeAnchorPos(engine::RectTransform* target, float duration, Vector2 strength, int vibrato,
                                       float randomness, bool snapping) {
  if (Missing(target, "DOShakeAnchorPos")) return {};
  // With a strength of 0 in z and the last argument fixed to false, the shake stays in the plane
  // of the rectangle even in the single-number form, unlike that of a transform.
  return Around<Vector2>(
      target, [target] { return target->AnchoredPosition(); }, [target](Vector2 p) { target->SetAnchoredPosition(p); },
      Shake(duration, Vector3{strength.x, strength.y, 0}, vibrato, randomness, false), duration, snapping);
}

Tweener UtilityTween::DOSizeDelta(engine::RectTransform* target, Vector2 endValue, float duration, bool snapping) {
  if (Missing(target, "DOSizeDelta")) return {};
  return Value<Vector2>(
      target, [target] { return target->SizeDelta(); }, [target](Vector2 s) { target->SetSizeDelta(s); }, endValue,
      duration, snapping);
}

// ---- layout elements ----

namespace {

// The getter and setter must belong to the same property. The three pairs passed in below share
// one signature, so a mismatched pair would still compile, and would start from one size while
// changing another.
Tweener LayoutSize(engine::LayoutElement* target, Vector2 (engine::LayoutElement::*get)() const,
                   void (engine::LayoutElement::*set)(Vector2), Vector2 end, float duration, bool snapping,
                   const char* operation) {
  if (Missing(target, operation)) return {};
  return Value<Vector2>(
      target, [target, get] { return (target->*get)(); }, [target, set](Vector2 v) { (target->*set)(v); }, end,
      duration, snapping);
}

}  // namespace

Tweener UtilityTween::DOFlexibleSize(engine::LayoutElement* target, Vector2 endValue, float duration, bool snapping) {
  return LayoutSize(target, &engine::LayoutElement::FlexibleSize, &engine::LayoutElement::SetFlexibleSize, endValue,
                    duration, snapping, "DOFlexibleSize");
}

Tweener UtilityTween::DOMinSize(engine::LayoutElement* target, Vector2 endValue, float duration, bool snapping) {
  return LayoutSize(target, &engine::LayoutElement::MinSize, &engine::LayoutElement::SetMinSize, endValue, duration,
                    snapping, "DOMinSize");
}

Tweener UtilityTween::DOPreferredSize(engine::LayoutElement* target, Vector2 endValue, float duration, bool snapping) {
  return LayoutSize(target, &engine::LayoutElement::PreferredSize, &engine::LayoutElement::SetPreferredSize, endValue,
                    duration, snapping, "DOPreferredSize");
}

// ---- sliders ----

Tweener UtilityTween::DOValue(engine::Slider* target, float endValue, float duration, bool snapping) {
  if (Missing(target, "DOValue")) return {};
  return Value<float>(
      target, [target] { return target->Value(); }, [target](float v) { target->SetValue(v); }, endValue, duration,
      snapping);
}

// ---- play controls ----

namespace {
template <class F>
int ByTarget(const engine::Component* target, const char* operation, F&& f) {
  if (Missing(target, operation)) return 0;
  // Find() may give null, and then there is nothing to control and the answer is 0. The builders
  // use Get() instead, which returns a reference.
  engine::TweenManager* m = engine::TweenManager::Find();
  return m ? f(*m) : 0;
}
}  // namespace

// The pointer must be the one the tween was registered with: a DOColor tween is looked up by its
// graphic, not by the transform of the same object.
int UtilityTween::DOPlay(const engine::Component* t) {
  return ByTarget(t, "DOPlay", [t](engine::TweenManager& m) { return m.Play(t); });
}
int UtilityTween::DOPause(const engine::Component* t) {
  return ByTarget(t, "DOPause", [t](engine::TweenManager& m) { return m.Pause(t); });
}
int UtilityTween::DOPlayForward(const engine::Component* t) {
  return ByTarget(t, "DOPlayForward", [t](engine::TweenManager& m) { return m.PlayForward(t); });
}
int UtilityTween::DOPlayBackwards(const engine::Component* t) {
  return ByTarget(t, "DOPlayBackwards", [t](engine::TweenManager& m) { return m.PlayBackwards(t); });
}
int UtilityTween::DOSmoothRewind(const engine::Component* t) {
  return ByTarget(t, "DOSmoothRewind", [t](engine::TweenManager& m) { return m.SmoothRewind(t); });
}
int UtilityTween::DORestart(const engine::Component* t, bool includeDelay) {
  return ByTarget(t, "DORestart", [t, includeDelay](engine::TweenManager& m) { return m.Restart(t, includeDelay); });
}
int UtilityTween::DORewind(const engine::Component* t, bool includeDelay) {
  return ByTarget(t, "DORewind", [t, includeDelay](engine::TweenManager& m) { return m.Rewind(t, includeDelay); });
}

// ---- the rest ----

Tweener UtilityTween::SetTweenEase(Tweener tweener, Ease ease) { return tweener.SetEase(ease); }
Sequence UtilityTween::SetTweenEase(Sequence sequence, Ease ease) { return sequence.SetEase(ease); }
Sequence UtilityTween::SequenceAppend(Sequence sequence, Tweener tweener) { return sequence.Append(tweener); }

// The getter always gives `startValue`, so the tween needs no property to read and can drive any
// setter. No target is set: the play controls by component do not reach it, and whatever the
// setter captures must live as long as the tween runs.
Tweener UtilityTween::TweenTo(std::function<void(float)> setter, float startValue, float endValue, float duration,
                              std::function<void()> complateAC) {
  return Manager()
      .To([startValue] { return startValue; }, std::move(setter), endValue, duration)
      .OnComplete(std::move(complateAC));
}

// Here the start comes from `getter` instead of a fixed number. This one has no target either, so
// keep the returned handle to control it.
Tweener UtilityTween::TweenTo(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
                              float duration, std::function<void()> complateAC) {
  return Manager().To(std::move(getter), std::move(setter), endValue, duration).OnComplete(std::move(complateAC));
}

}  // namespace Common
