// The tween facade of UtilityScript as the game layer reaches it, and the handles it returns.
// A handle crosses as a number the host issued; the host keeps the engine's handle behind it
// until the animation is gone and the table has grown (handles are weak: a finished or
// killed animation, and one whose target was destroyed, reads as gone and every call on it
// does nothing, as on the engine's handles). A number the host never issued is refused.
// Completion and other callbacks are the layer's delegates, called on the main thread; one
// that throws is logged with its managed trace and the animation goes on. A TweenTo setter or
// getter that throws is logged the same way and its animation is killed.
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

#include "engine/Camera.h"
#include "engine/Transform.h"
#include "engine/script/NativeMembers.h"
#include "engine/script/ScriptDelegate.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "host/HostApiWidget.h"
#include "ui/CanvasGroupNew.h"
#include "util/UtilityTween.h"

namespace Tavrel {

namespace {

using Common::UtilityTween;
using engine::Color;
using engine::MemberFailure;
using engine::ScriptAction;
using engine::ScriptDelegate;
using engine::ScriptFunc;
using engine::Sequence;
using engine::Tweener;
using engine::Vector2;
using engine::Vector3;

using Handle = std::variant<Tweener, Sequence>;

// The table behind the numbers the layer holds. Numbers rise from 1 and are not used again, so a
// number whose entry is gone can still be told from one that was never issued.
struct Handles {
  std::unordered_map<int64_t, Handle> live;
  // The last number issued; 0 means none yet. Find refuses whatever lies above it.
  int64_t last = 0;
  // The table size at which Issue next looks for gone handles, so that most calls pay nothing for
  // the sweep.
  size_t sweepAt = 1024;
};
Handles& Table() {
  static Handles table;
  return table;
}

// Puts a new animation in the table and returns its number. The facade's animations and new
// sequences all come through here, so this is also the one place where the table is swept.
int64_t Issue(Handle handle) {
  Handles& t = Table();
  if (t.live.size() >= t.sweepAt) {
    // Dropping a gone entry loses nothing: its number is still at or below `last`, so Find answers
    // it with an empty handle, which reads as gone too.
    std::erase_if(t.live, [](const auto& e) { return !std::visit([](const auto& h) { return h.IsActive(); }, e.second); });
    // The next sweep waits until the table has doubled: with 900 entries left it comes at 1800,
    // with 100 left at 1024. At least as many new entries as survivors are added between two
    // sweeps, which keeps the cost of each one spread thin.
    t.sweepAt = std::max<size_t>(1024, t.live.size() * 2);
  }
  // The number is raised before use, so the first one is 1 and 0 stays free for no tween.
  t.live.emplace(++t.last, std::move(handle));
  return t.last;
}

// The handle behind `id`: a gone one (empty) when the table let it go.
Handle Find(int64_t id) {
  Handles& t = Table();
  // Range alone decides whether a number was issued. With `last` at 12, the numbers 0, -3 and 13
  // throw here, while 5 passes even when its entry was swept long ago.
  if (id <= 0 || id > t.last) throw MemberFailure("System.ArgumentException", "the number " + std::to_string(id) + " names no tween the host handed out");
  const auto it = t.live.find(id);
  // An empty Tweener stands for a gone animation of either kind, since the table no longer knows
  // which kind it was. FindAs allows for this.
  return it == t.live.end() ? Handle(Tweener{}) : it->second;
}
// The handle of `id` as the kind a member needs, for calls that only a Tweener or only a Sequence
// has. With serves the calls both kinds share.
template <class H>
H FindAs(int64_t id, const char* kind) {
  Handle h = Find(id);
  // The usual case: the entry is still there and of the wanted kind.
  if (const H* typed = std::get_if<H>(&h)) return *typed;
  if (std::holds_alternative<Tweener>(h) && !std::get<Tweener>(h).IsActive()) return H{};  // let go: gone either way
  // Reached for a live tweener given where a sequence is needed, or a sequence given where a
  // tweener is needed. It is a mistake in the layer's call, so it fails there with the number and
  // the wanted kind.
  throw MemberFailure("System.ArgumentException", "the tween " + std::to_string(id) + " is not a " + kind);
}
// Lets the table's entry of `id` go at once when its tween is gone (as a sweep would later):
// the handle reads as gone either way, and the tween's memory goes back while it is warm.
void ForgetIfGone(int64_t id) {
  Handles& t = Table();
  // Looked up afresh rather than passed in, because the call made just before may have run a
  // callback that issued or dropped entries.
  const auto it = t.live.find(id);
  if (it != t.live.end() && !std::visit([](const auto& h) { return h.IsActive(); }, it->second)) t.live.erase(it);
}
// Runs `f` on the handle of `id`, whichever kind it is. `f` is a generic lambda compiled once for
// Tweener and once for Sequence, and both versions must return the same type, as std::visit
// demands.
template <class F>
auto With(int64_t id, F&& f) {
  // A copy, not a reference into the table: should the call run a callback that starts a new
  // animation, the sweep or growth of the table cannot pull the handle away from under it.
  Handle h = Find(id);
  return std::visit(f, h);
}

// Guards each length or point of time the layer passes, delays and sequence positions included, so
// the message speaks of a duration for those as well.
void CheckDuration(float duration) {
  // Written as a negated comparison so that NaN fails too: NaN >= 0 is false, as is -0.5 >= 0, and
  // both throw. Infinity passes the first test and needs the second. Zero is allowed.
  if (!(duration >= 0) || std::isinf(duration))
    throw MemberFailure("System.ArgumentOutOfRangeException", "a duration is a finite number of seconds, 0 or more, not " + NumberText(duration));
}
// Turns the layer's number into the engine's ease. The numbers must follow the order of the
// engine's enum, with InOutBounce as its last value; a value added after that one is refused until
// this bound moves.
engine::Ease EaseOf(int32_t ease) {
  if (ease < 0 || ease > static_cast<int32_t>(engine::Ease::InOutBounce))
    throw MemberFailure("System.ArgumentOutOfRangeException", "no ease " + std::to_string(ease));
  return static_cast<engine::Ease>(ease);
}

// ---- the facade ----

int64_t DOAnchorPos(engine::RectTransform* t, const Vector2& end, const float& duration, bool snapping) {
  // The facade members from here to DOText share one pattern: check the duration before anything
  // is created, let the engine side start the animation, then issue a number for it. A refused
  // duration therefore leaves no animation behind and uses up no number.
  CheckDuration(duration);
  return Issue(UtilityTween::DOAnchorPos(t, end, duration, snapping));
}
int64_t DOAnchorPosX(engine::RectTransform* t, const float& end, const float& duration, bool snapping) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOAnchorPosX(t, end, duration, snapping));
}
int64_t DOAnchorPosY(engine::RectTransform* t, const float& end, const float& duration, bool snapping) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOAnchorPosY(t, end, duration, snapping));
}
int64_t DOSizeDelta(engine::RectTransform* t, const Vector2& end, const float& duration, bool snapping) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOSizeDelta(t, end, duration, snapping));
}
// Scales each axis to its own end value; DOScaleAll takes one number for them all. They need
// separate names because the member table takes the address of each function, and an overloaded
// name would be ambiguous there.
int64_t DOScale(engine::Transform* t, const Vector3& end, const float& duration) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOScale(t, end, duration));
}
// Calls the same facade function as DOScale; the float argument picks the overload.
int64_t DOScaleAll(engine::Transform* t, const float& end, const float& duration) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOScale(t, end, duration));
}
int64_t DOMove(engine::Transform* t, const Vector3& end, const float& duration, bool snapping) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOMove(t, end, duration, snapping));
}
int64_t DOLocalMove(engine::Transform* t, const Vector3& end, const float& duration, bool snapping) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOLocalMove(t, end, duration, snapping));
}
int64_t DOLocalMoveX(engine::Transform* t, const float& end, const float& duration, bool snapping) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOLocalMoveX(t, end, duration, snapping));
}
int64_t DOLocalMoveY(engine::Transform* t, const float& end, const float& duration, bool snapping) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOLocalMoveY(t, end, duration, snapping));
}
int64_t DOLocalRotate(engine::Transform* t, const Vector3& end, const float& duration) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOLocalRotate(t, end, duration));
}
// The punch is an offset, not an end value, so it has no `end` argument. Only the duration is
// checked here; vibrato and elasticity go on as given.
int64_t DOPunchScale(engine::Transform* t, const Vector3& punch, const float& duration, int32_t vibrato, const float& elasticity) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOPunchScale(t, punch, duration, vibrato, elasticity));
}
// One strength for the whole shake; the variant whose name ends in 3 takes a strength for each
// axis. Here the duration comes before the strength, unlike the end values above, and the
// parameter names in the member table must keep that order.
int64_t DOShakePosition(engine::Transform* t, const float& duration, const float& strength, int32_t vibrato, const float& randomness, bool snapping) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOShakePosition(t, duration, strength, vibrato, randomness, snapping));
}
int64_t DOShakePosition3(engine::Transform* t, const float& duration, const Vector3& strength, int32_t vibrato, const float& randomness, bool snapping) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOShakePosition(t, duration, strength, vibrato, randomness, snapping));
}
// The camera shakes go to the same facade function by the type of the target, and take no snapping
// flag.
int64_t DOShakeCamera(engine::Camera* c, const float& duration, const float& strength, int32_t vibrato, const float& randomness) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOShakePosition(c, duration, strength, vibrato, randomness));
}
int64_t DOShakeCamera3(engine::Camera* c, const float& duration, const Vector3& strength, int32_t vibrato, const float& randomness) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOShakePosition(c, duration, strength, vibrato, randomness));
}
int64_t DOColor(engine::Graphic* g, const Color& end, const float& duration) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOColor(g, end, duration));
}
// An outline is no Graphic, so its colour needs a member of its own beside DOColor.
int64_t DOColorOutline(engine::Outline* o, const Color& end, const float& duration) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOColor(o, end, duration));
}
int64_t DOFade(engine::Graphic* g, const float& end, const float& duration) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOFade(g, end, duration));
}
// Fades an engine CanvasGroup. The project's CanvasGroupNew is another type and has its own member
// below.
int64_t DOFadeGroup(engine::CanvasGroup* g, const float& end, const float& duration) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOFade(g, end, duration));
}
// The cascade's fade: its alpha from where it is to `end`, set on every recorded graphic.
int64_t DOFadeGroupNew(CanvasGroupNew* g, const float& end, const float& duration) {
  CheckDuration(duration);
  // A handle that turns null when the group is destroyed. The two lambdas may outlive the group,
  // so they hold this and not the raw pointer. The name is qualified because a plain Handle is the
  // tween variant in this file.
  engine::Handle<CanvasGroupNew> group(g);
  // Built on the tween manager directly. The getter gives the alpha to start from, or 0 once the
  // group is gone, and the setter then does nothing. SetTarget ties the animation to the group,
  // which is how the controls by target, such as DOKill, can find it.
  return Issue(engine::TweenManager::Get()
                   .To([group] { return group ? group->mAlpha() : 0.0f; }, [group](float a) { if (group) group->CrossFadeAlpha(a); }, end, duration)
                   .SetTarget(g));
}
int64_t DOFillAmount(engine::Image* i, const float& end, const float& duration) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOFillAmount(i, end, duration));
}
int64_t DOValue(engine::Slider* s, const float& end, const float& duration, bool snapping) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOValue(s, end, duration, snapping));
}
int64_t DOText(engine::Text* t, const std::string& end, const float& duration) {
  CheckDuration(duration);
  return Issue(UtilityTween::DOText(t, end, duration));
}
// The play controls by target; each gives how many animations it reached.
int32_t DOKill(engine::Component* c, bool complete) { return engine::TweenManager::Get().Kill(c, complete); }
// These controls work on the component and not on a number, so they also reach animations that
// were never issued to the layer. They leave the table alone: entries whose animations they end go
// at a later sweep.
int32_t DOPause(engine::Component* c) { return UtilityTween::DOPause(c); }
int32_t DOPlay(engine::Component* c) { return UtilityTween::DOPlay(c); }
int32_t DORestart(engine::Component* c, bool includeDelay) { return UtilityTween::DORestart(c, includeDelay); }

// The layer's setter as the tween's: a failure is logged with its managed trace, then ends
// the animation (the tween manager kills an animation whose setter throws). Once the layer's
// domain is gone the animation ends quietly, as one whose target was destroyed does; `self`
// is the animation, known once it was made.
template <class T>
std::function<void(T)> Setter(ScriptAction<T> setter, std::shared_ptr<Tweener> self) {
  // The delegate is moved into the lambda, which then owns it as long as the animation keeps the
  // setter. `self` is shared with the caller, who fills it in after the animation exists.
  return [setter = std::move(setter), self = std::move(self)](T v) {
    // CheckSetter saw a set delegate when the animation was made, so an empty one here means the
    // layer's domain has gone since. Killing is quiet, where throwing would log a failure for a
    // normal shutdown.
    if (!setter) return self->Kill();
    try {
      setter.Invoke(v);
    } catch (const std::exception& e) {
      // Logged here because `e` still carries the managed trace; the plain error thrown next holds
      // only a short message for the tween manager.
      engine::LogScriptFailure("TweenTo setter", e);
      throw std::runtime_error("the game layer's TweenTo setter failed");
    }
  };
}

// Refuses a null delegate when the call is made, so the layer sees the exception at its own line
// and not in some later frame. `name` is the argument's name, and is all the message holds.
void CheckSetter(const ScriptDelegate& d, const char* name) {
  if (!d) throw MemberFailure("System.ArgumentNullException", name);
}

// Animates a number from `start` to `end`, giving each value to the layer's setter. The setter is
// required; the completion is passed on without a check.
int64_t TweenTo(ScriptAction<float> setter, float start, float end, float duration, ScriptDelegate complete) {
  CheckSetter(setter, "setter");
  CheckDuration(duration);
  // The setter needs the handle of the animation it belongs to, yet that handle exists only once
  // the animation is made from the setter. An empty shared Tweener breaks the circle: the setter
  // keeps the pointer, and the assignment below fills it in.
  auto self = std::make_shared<Tweener>();
  *self = UtilityTween::TweenTo(Setter(std::move(setter), self), start, end, duration,
                                engine::MakeHostAction<>(std::move(complete), "TweenTo completion"));
  return Issue(*self);
}
// Unlike TweenTo this has no start argument: the getter supplies the value to start from. Getter
// and setter therefore both have to be set, and both can end the animation.
int64_t TweenToVector3(ScriptFunc<Vector3> getter, ScriptAction<Vector3> setter, const Vector3& end, float duration, ScriptDelegate complete) {
  CheckSetter(getter, "getter");
  CheckSetter(setter, "setter");
  CheckDuration(duration);
  auto self = std::make_shared<Tweener>();
  auto get = [getter = std::move(getter), self] {
    // The same rule as in Setter: a delegate that has become empty means the domain is gone, so
    // the animation ends without a log entry.
    if (!getter) {
      self->Kill();
      // The getter has to return something even after the kill; the zero vector only fills that
      // place.
      return Vector3{};
    }
    try {
      return getter.Invoke<Vector3>();
    } catch (const std::exception& e) {
      engine::LogScriptFailure("TweenTo getter", e);
      // Thrown on after logging so that the tween manager ends the animation, as it does for a
      // failing setter. Returning a made-up value instead would let the animation run from a wrong
      // start.
      throw std::runtime_error("the game layer's TweenTo getter failed");
    }
  };
  *self = UtilityTween::TweenTo(get, Setter(std::move(setter), self), end, duration,
                                engine::MakeHostAction<>(std::move(complete), "TweenTo completion"));
  return Issue(*self);
}
// Gives back the number it was given, so the layer can chain calls on the same animation without a
// new entry in the table.
int64_t SetTweenEase(int64_t tweener, int32_t ease) {
  UtilityTween::SetTweenEase(FindAs<Tweener>(tweener, "tweener"), EaseOf(ease));
  return tweener;
}
// The counterpart for sequences. FindAs refuses the number of a live tweener here, as SetTweenEase
// refuses that of a sequence.
int64_t SetSequenceEase(int64_t sequence, int32_t ease) {
  UtilityTween::SetTweenEase(FindAs<Sequence>(sequence, "sequence"), EaseOf(ease));
  return sequence;
}

// ---- the handles ----

bool IsActive(int64_t id) { return With(id, [](auto& h) { return h.IsActive(); }); }
// On a number whose entry was dropped these questions go to the empty handle that Find returns, so
// they answer as for a gone animation and do not throw.
bool IsPlaying(int64_t id) { return With(id, [](auto& h) { return h.IsPlaying(); }); }
bool IsComplete(int64_t id) { return With(id, [](auto& h) { return h.IsComplete(); }); }
// Ends the animation and frees its entry at once. The number stays valid to use: later calls on it
// find no entry and do nothing.
void Kill(int64_t id, bool complete) {
  With(id, [complete](auto& h) { h.Kill(complete); });
  ForgetIfGone(id);
}
void Complete(int64_t id) {
  With(id, [](auto& h) { h.Complete(); });
  // Dropped only if completing really ended it. An animation that is still active afterwards keeps
  // its entry, so the layer can go on to rewind or restart it.
  ForgetIfGone(id);
}
void Play(int64_t id) { With(id, [](auto& h) { h.Play(); }); }
void Pause(int64_t id) { With(id, [](auto& h) { h.Pause(); }); }
void TogglePause(int64_t id) { With(id, [](auto& h) { h.TogglePause(); }); }
void PlayForward(int64_t id) { With(id, [](auto& h) { h.PlayForward(); }); }
void PlayBackwards(int64_t id) { With(id, [](auto& h) { h.PlayBackwards(); }); }
void Restart(int64_t id, bool includeDelay) { With(id, [includeDelay](auto& h) { h.Restart(includeDelay); }); }
void Rewind(int64_t id, bool includeDelay) { With(id, [includeDelay](auto& h) { h.Rewind(includeDelay); }); }
// Unlike SetDelay or Insert, this passes the seconds on unchecked.
void Goto(int64_t id, float seconds, bool andPlay) { With(id, [=](auto& h) { h.Goto(seconds, andPlay); }); }
float Duration(int64_t id, bool includeLoops) { return With(id, [=](auto& h) { return h.Duration(includeLoops); }); }
float Elapsed(int64_t id, bool includeLoops) { return With(id, [=](auto& h) { return h.Elapsed(includeLoops); }); }
int32_t Loops(int64_t id) { return With(id, [](auto& h) { return h.Loops(); }); }
int32_t CompletedLoops(int64_t id) { return With(id, [](auto& h) { return h.CompletedLoops(); }); }

void SetEase(int64_t id, int32_t ease) {
  // Checked before the lookup, so a bad ease fails even when the animation has already gone.
  const engine::Ease e = EaseOf(ease);
  With(id, [e](auto& h) { h.SetEase(e); });
}
// Both arguments are checked before the cast and the lookup, so a mistake shows whether or not the
// animation still lives.
void SetLoops(int64_t id, int32_t loops, int32_t type) {
  // -1 is the one negative count with a meaning. -1 and 0 pass this test, while -5 throws with
  // "not -5" in its message.
  if (loops < -1) throw MemberFailure("System.ArgumentOutOfRangeException", "loops are a count, or -1 for ever, not " + std::to_string(loops));
  // Keeps the cast below within the three loop types the layer may name, 0 to 2.
  if (type < 0 || type > 2) throw MemberFailure("System.ArgumentOutOfRangeException", "no loop type " + std::to_string(type));
  With(id, [=](auto& h) { h.SetLoops(loops, static_cast<engine::LoopType>(type)); });
}
void SetDelay(int64_t id, float seconds) {
  // A delay follows the rules of a duration: 0 is fine, while negative, NaN and infinite values
  // throw.
  CheckDuration(seconds);
  With(id, [seconds](auto& h) { h.SetDelay(seconds); });
}
void SetAutoKill(int64_t id, bool on) { With(id, [on](auto& h) { h.SetAutoKill(on); }); }
void SetUpdate(int64_t id, bool unscaled) { With(id, [unscaled](auto& h) { h.SetUpdate(unscaled); }); }
// Only tweeners have snapping, so a live sequence is refused here instead of being passed over in
// silence.
void SetSnapping(int64_t id, bool on) { FindAs<Tweener>(id, "tweener").SetSnapping(on); }

// The callbacks by number: 0 OnStart, 1 OnPlay, 2 OnPause, 3 OnUpdate, 4 OnStepComplete,
// 5 OnComplete, 6 OnKill, 7 OnRewind. A null delegate clears it.
void SetCallback(int64_t id, int32_t which, ScriptDelegate action) {
  static const char* kNames[] = {"OnStart", "OnPlay", "OnPause", "OnUpdate", "OnStepComplete", "OnComplete", "OnKill", "OnRewind"};
  // Must come before the next line, which uses `which` as an index into the eight names.
  if (which < 0 || which > 7) throw MemberFailure("System.ArgumentOutOfRangeException", "no tween callback " + std::to_string(which));
  // The name goes with the callback into the log if it throws: callback 5 of tween 12 reads
  // "OnComplete of tween 12".
  std::function<void()> f = engine::MakeHostAction<>(std::move(action), std::string(kNames[which]) + " of tween " + std::to_string(id));
  // `f` is captured by reference so that the chosen case can move it out. That is sound because
  // visit runs the lambda once, before `f` goes out of scope.
  With(id, [which, &f](auto& h) {
    switch (which) {
      case 0: h.OnStart(std::move(f)); break;
      case 1: h.OnPlay(std::move(f)); break;
      case 2: h.OnPause(std::move(f)); break;
      case 3: h.OnUpdate(std::move(f)); break;
      case 4: h.OnStepComplete(std::move(f)); break;
      case 5: h.OnComplete(std::move(f)); break;
      case 6: h.OnKill(std::move(f)); break;
      // Only 7, OnRewind, can arrive here after the range check. A ninth callback needs a name, a
      // wider check and a case of its own.
      default: h.OnRewind(std::move(f)); break;
    }
  });
}

// The tween `id` as a part of a sequence.
engine::Tween Part(int64_t id) {
  // The return type is spelled out because the two kinds must come back as one type,
  // engine::Tween. A sequence can thus be nested in another just as a tweener can.
  return With(id, [](auto& h) -> engine::Tween { return h; });
}
int64_t NewSequence() { return Issue(engine::TweenManager::Get().NewSequence()); }
// Append, Join, Prepend and Insert take two numbers: the first has to name a sequence, the second
// may name either kind. The child keeps its own number and entry in the table.
void Append(int64_t seq, int64_t tween) { FindAs<Sequence>(seq, "sequence").Append(Part(tween)); }
void Join(int64_t seq, int64_t tween) { FindAs<Sequence>(seq, "sequence").Join(Part(tween)); }
void Prepend(int64_t seq, int64_t tween) { FindAs<Sequence>(seq, "sequence").Prepend(Part(tween)); }
void Insert(int64_t seq, float at, int64_t tween) {
  // A position in the sequence has to be finite and 0 or more, so nothing can be placed before its
  // start.
  CheckDuration(at);
  FindAs<Sequence>(seq, "sequence").Insert(at, Part(tween));
}
void AppendInterval(int64_t seq, float seconds) {
  CheckDuration(seconds);
  FindAs<Sequence>(seq, "sequence").AppendInterval(seconds);
}
void PrependInterval(int64_t seq, float seconds) {
  CheckDuration(seconds);
  FindAs<Sequence>(seq, "sequence").PrependInterval(seconds);
}
void AppendCallback(int64_t seq, ScriptDelegate action) {
  // Null is refused here, while SetCallback accepts it: there it clears a callback, but a sequence
  // step without an action would have nothing to run.
  CheckSetter(action, "callback");
  FindAs<Sequence>(seq, "sequence").AppendCallback(engine::MakeHostAction<>(std::move(action), "callback of sequence " + std::to_string(seq)));
}
void InsertCallback(int64_t seq, float at, ScriptDelegate action) {
  CheckSetter(action, "callback");
  CheckDuration(at);
  FindAs<Sequence>(seq, "sequence").InsertCallback(at, engine::MakeHostAction<>(std::move(action), "callback of sequence " + std::to_string(seq)));
}
// The manager's own count, not the size of the table, which may still hold gone handles until the
// next sweep.
int32_t ActiveTweens() { return engine::TweenManager::Get().ActiveCount(); }

}  // namespace

// Lists each function with the managed class and the native name it is bound to, then its
// parameter names. The names must stand in the order of the C++ parameters, one for each. The
// native names are a contract with the layer: a rename has to be made on both sides.
std::vector<engine::NativeMember> HostApiTweenMembers() {
  using engine::Member;
  // The class for members that start animations or act on a target; those that take an issued
  // number mostly belong to the one below.
  const char* facade = "Common.UtilityScript";
  const char* tween = "Engine.Tween";
  return {
      Member<&DOAnchorPos>(facade, "NativeDOAnchorPos", "target, endValue, duration, snapping"),
      Member<&DOAnchorPosX>(facade, "NativeDOAnchorPosX", "target, endValue, duration, snapping"),
      Member<&DOAnchorPosY>(facade, "NativeDOAnchorPosY", "target, endValue, duration, snapping"),
      Member<&DOSizeDelta>(facade, "NativeDOSizeDelta", "target, endValue, duration, snapping"),
      Member<&DOScale>(facade, "NativeDOScale", "target, endValue, duration"),
      Member<&DOScaleAll>(facade, "NativeDOScaleAll", "target, endValue, duration"),
      Member<&DOMove>(facade, "NativeDOMove", "target, endValue, duration, snapping"),
      Member<&DOLocalMove>(facade, "NativeDOLocalMove", "target, endValue, duration, snapping"),
      Member<&DOLocalMoveX>(facade, "NativeDOLocalMoveX", "target, endValue, duration, snapping"),
      Member<&DOLocalMoveY>(facade, "NativeDOLocalMoveY", "target, endValue, duration, snapping"),
      Member<&DOLocalRotate>(facade, "NativeDOLocalRotate", "target, endValue, duration"),
      Member<&DOPunchScale>(facade, "NativeDOPunchScale", "target, punch, duration, vibrato, elasticity"),
      Member<&DOShakePosition>(facade, "NativeDOShakePosition", "target, duration, strength, vibrato, randomness, snapping"),
      Member<&DOShakePosition3>(facade, "NativeDOShakePosition3", "target, duration, strength, vibrato, randomness, snapping"),
      Member<&DOShakeCamera>(facade, "NativeDOShakeCamera", "target, duration, strength, vibrato, randomness"),
      Member<&DOShakeCamera3>(facade, "NativeDOShakeCamera3", "target, duration, strength, vibrato, randomness"),
      Member<&DOColor>(facade, "NativeDOColor", "target, endValue, duration"),
      Member<&DOColorOutline>(facade, "NativeDOColorOutline", "target, endValue, duration"),
      Member<&DOFade>(facade, "NativeDOFade", "target, endValue, duration"),
      Member<&DOFadeGroup>(facade, "NativeDOFadeGroup", "target, endValue, duration"),
      Member<&DOFadeGroupNew>(facade, "NativeDOFadeGroupNew", "target, endValue, duration"),
      Member<&DOFillAmount>(facade, "NativeDOFillAmount", "target, endValue, duration"),
      Member<&DOValue>(facade, "NativeDOValue", "target, endValue, duration, snapping"),
      Member<&DOText>(facade, "NativeDOText", "target, endValue, duration"),
      Member<&DOKill>(facade, "NativeDOKill", "target, complete"),
      Member<&DOPause>(facade, "NativeDOPause", "target"),
      Member<&DOPlay>(facade, "NativeDOPlay", "target"),
      Member<&DORestart>(facade, "NativeDORestart", "target, includeDelay"),
      Member<&TweenTo>(facade, "NativeTweenTo", "setter, startValue, endValue, duration, complateAC"),
      Member<&TweenToVector3>(facade, "NativeTweenToVector3", "getter, setter, endValue, duration, complateAC"),
      Member<&SetTweenEase>(facade, "NativeSetTweenEase", "tweener, ease"),
      Member<&SetSequenceEase>(facade, "NativeSetSequenceEase", "sequence, ease"),
      Member<&IsActive>(tween, "NativeIsActive", "id"),
      Member<&IsPlaying>(tween, "NativeIsPlaying", "id"),
      Member<&IsComplete>(tween, "NativeIsComplete", "id"),
      Member<&Kill>(tween, "NativeKill", "id, complete"),
      Member<&Complete>(tween, "NativeComplete", "id"),
      Member<&Play>(tween, "NativePlay", "id"),
      Member<&Pause>(tween, "NativePause", "id"),
      Member<&TogglePause>(tween, "NativeTogglePause", "id"),
      Member<&PlayForward>(tween, "NativePlayForward", "id"),
      Member<&PlayBackwards>(tween, "NativePlayBackwards", "id"),
      Member<&Restart>(tween, "NativeRestart", "id, includeDelay"),
      Member<&Rewind>(tween, "NativeRewind", "id, includeDelay"),
      Member<&Goto>(tween, "NativeGoto", "id, seconds, andPlay"),
      Member<&Duration>(tween, "NativeDuration", "id, includeLoops"),
      Member<&Elapsed>(tween, "NativeElapsed", "id, includeLoops"),
      Member<&Loops>(tween, "NativeLoops", "id"),
      Member<&CompletedLoops>(tween, "NativeCompletedLoops", "id"),
      Member<&SetEase>(tween, "NativeSetEase", "id, ease"),
      Member<&SetLoops>(tween, "NativeSetLoops", "id, loops, type"),
      Member<&SetDelay>(tween, "NativeSetDelay", "id, seconds"),
      Member<&SetAutoKill>(tween, "NativeSetAutoKill", "id, on"),
      Member<&SetUpdate>(tween, "NativeSetUpdate", "id, unscaled"),
      Member<&SetSnapping>(tween, "NativeSetSnapping", "id, on"),
      Member<&SetCallback>(tween, "NativeSetCallback", "id, which, action"),
      Member<&NewSequence>(tween, "NativeNewSequence", ""),
      Member<&Append>(tween, "NativeAppend", "sequence, tween"),
      Member<&Join>(tween, "NativeJoin", "sequence, tween"),
      Member<&Prepend>(tween, "NativePrepend", "sequence, tween"),
      Member<&Insert>(tween, "NativeInsert", "sequence, atSeconds, tween"),
      Member<&AppendInterval>(tween, "NativeAppendInterval", "sequence, seconds"),
      Member<&PrependInterval>(tween, "NativePrependInterval", "sequence, seconds"),
      Member<&AppendCallback>(tween, "NativeAppendCallback", "sequence, callback"),
      Member<&InsertCallback>(tween, "NativeInsertCallback", "sequence, atSeconds, callback"),
      Member<&ActiveTweens>(tween, "NativeActiveCount", ""),
  };
}

}  // namespace Tavrel
