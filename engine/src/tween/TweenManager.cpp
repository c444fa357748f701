/*
 * Owns the tweens that run on their own and moves them once per update. The factory calls wrap a
 * getter and setter, or custom functions, in a core, put it in the list and hand back a handle;
 * dropping that handle does not stop the tween. OnPreUpdate() sweeps out dead and nested cores,
 * then advances a copy of the list by the time passed on the clock each one uses. Calls by target
 * go through EachOf(), which counts the tweens for which the action returns true.
 */
#include "engine/tween/TweenManager.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "TweenCore.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

using tween_detail::Core;
using tween_detail::SequenceCore;
using tween_detail::TweenerCore;

namespace {

// The share is not clamped: incremental loops and overshooting eases give values beyond the ends,
// such as 150 for 1.5 between 0 and 100.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
float Snap(float v, bool on) { return on ? std::round(v) : v; }

float Mix(float a, float b, float t, bool snap) { return Snap(Lerp(a, b, t), snap); }
Vector2 Mix(Vector2 a, Vector2 b, float t, bool snap) { return {Mix(a.x, b.x, t, snap), Mix(a.y, b.y, t, snap)}; }
Vector3 Mix(Vector3 a, Vector3 b, float t, bool snap) {
  return {Mix(a.x, b.x, t, snap), Mix(a.y, b.y, t, snap), Mix(a.z, b.z, t, snap)};
}
Vector4 Mix(Vector4 a, Vector4 b, float t, bool snap) {
  return {Mix(a.x, b.x, t, snap), Mix(a.y, b.y, t, snap), Mix(a.z, b.z, t, snap), Mix(a.w, b.w, t, snap)};
}
// Colour channels run from 0 to 1: whole numbers would only leave 0 and 1, so no snapping.
Color Mix(Color a, Color b, float t, bool) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
Rect Mix(Rect a, Rect b, float t, bool snap) {
  return {Mix(a.x, b.x, t, snap), Mix(a.y, b.y, t, snap), Mix(a.width, b.width, t, snap),
          Mix(a.height, b.height, t, snap)};
}

// A value tween: the start value is what the getter gives when the delay is over.
template <class T>
std::shared_ptr<Core> ValueCore(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
  // Both lambdas hold the same start value: begin fills it when the delay is over and apply reads
  // it afterwards. Without a getter it stays value-initialised.
  auto start = std::make_shared<T>();
  auto begin = [getter = std::move(getter), start] {
    if (getter) *start = getter();
  };
  auto apply = [setter = std::move(setter), start, end](float t, bool snap) {
    if (setter) setter(Mix(*start, end, t, snap));
  };
  return std::make_shared<TweenerCore>(std::move(begin), std::move(apply), duration);
}

}  // namespace

// Starting from the current clocks keeps time that passed before the manager was made out of the
// first step.
TweenManager::TweenManager() : lastScaled_(Time::TimeSinceStart()), lastUnscaled_(Time::UnscaledTime()) {}
TweenManager::~TweenManager() = default;

// Creates the manager on first use, while Find() only looks it up, so a call that merely removes
// something need not create one.
TweenManager& TweenManager::Get() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) throw std::logic_error("tweens need a running engine");
  if (auto* m = engine->GetSystem<TweenManager>()) return *m;
  return *static_cast<TweenManager*>(engine->AddSystem(std::make_unique<TweenManager>()));
}

TweenManager* TweenManager::Find() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->GetSystem<TweenManager>() : nullptr;
}

Tweener TweenManager::Add(std::shared_ptr<Core> core) {
  tweens_.push_back(core);
  return Tweener(core);
}

Tweener TweenManager::To(std::function<float()> g, std::function<void(float)> s, float end, float duration) {
  return Add(ValueCore<float>(std::move(g), std::move(s), end, duration));
}
Tweener TweenManager::To(std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 end, float duration) {
  return Add(ValueCore<Vector2>(std::move(g), std::move(s), end, duration));
}
Tweener TweenManager::To(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 end, float duration) {
  return Add(ValueCore<Vector3>(std::move(g), std::move(s), end, duration));
}
Tweener TweenManager::To(std::function<Vector4()> g, std::function<void(Vector4)> s, Vector4 end, float duration) {
  return Add(ValueCore<Vector4>(std::move(g), std::move(s), end, duration));
}
Tweener TweenManager::To(std::function<Color()> g, std::function<void(Color)> s, Color end, float duration) {
  return Add(ValueCore<Color>(std::move(g), std::move(s), end, duration));
}
Tweener TweenManager::To(std::function<Rect()> g, std::function<void(Rect)> s, Rect end, float duration) {
  return Add(ValueCore<Rect>(std::move(g), std::move(s), end, duration));
}

Tweener TweenManager::Custom(std::function<void()> start, std::function<void(float, bool)> apply, float duration) {
  return Add(std::make_shared<TweenerCore>(std::move(start), std::move(apply), duration));
}

// A sequence left empty has a full duration of 0, so it completes on its first update and, with
// auto-kill on, ends there.
Sequence TweenManager::NewSequence() {
  auto core = std::make_shared<SequenceCore>();
  tweens_.push_back(core);
  return Sequence(core);
}

template <class F>
int TweenManager::EachOf(const Object* target, F&& f) {
  // A null target would equal the empty key of every unbound tween and act on them all.
  if (!target) return 0;
  int count = 0;
  const auto snapshot = tweens_;  // a callback may add or kill tweens
  for (const auto& c : snapshot) {
    // Tested inside the loop, since the action on an earlier tween can kill a later one or put it
    // in a sequence.
    if (c->killed || c->parent || c->targetKey != target || c->TargetGone()) continue;
    if (f(*c)) ++count;
  }
  return count;
}

int TweenManager::Play(const Object* target) {
  return EachOf(target, [](Core& c) { return c.Play(); });
}
int TweenManager::Pause(const Object* target) {
  return EachOf(target, [](Core& c) { return c.Pause(); });
}
int TweenManager::PlayForward(const Object* target) {
  return EachOf(target, [](Core& c) {
    // Read before the call changes both flags; turning a tween that already plays counts as a
    // change too.
    const bool changed = c.backwards || !c.playing;
    c.PlayDirection(false);
    return changed;
  });
}
int TweenManager::PlayBackwards(const Object* target) {
  return EachOf(target, [](Core& c) {
    const bool changed = !c.backwards || !c.playing;
    c.PlayDirection(true);
    return changed;
  });
}
int TweenManager::SmoothRewind(const Object* target) {
  return EachOf(target, [](Core& c) {
    c.SmoothRewind();
    return true;
  });
}
int TweenManager::Restart(const Object* target, bool includeDelay) {
  return EachOf(target, [includeDelay](Core& c) {
    c.Restart(includeDelay);
    return true;
  });
}
int TweenManager::Rewind(const Object* target, bool includeDelay) {
  return EachOf(target, [includeDelay](Core& c) {
    c.Rewind(includeDelay);
    return true;
  });
}
int TweenManager::Complete(const Object* target) {
  return EachOf(target, [](Core& c) {
    c.CompleteAndAutoKill();
    return true;
  });
}
int TweenManager::Kill(const Object* target, bool complete) {
  return EachOf(target, [complete](Core& c) {
    c.Kill(complete);
    return true;
  });
}

int TweenManager::KillAll(bool complete) {
  int count = 0;
  const auto snapshot = tweens_;
  for (const auto& c : snapshot) {
    // Nested tweens are not counted; they are gone with the sequence that holds them, as
    // Tween::Lock() checks the parents.
    if (c->killed || c->parent) continue;
    c->Kill(complete);
    ++count;
  }
  return count;
}

std::vector<Tween> TweenManager::TweensOf(const Object* target) const {
  std::vector<Tween> out;
  if (!target) return out;
  // No callback runs here, so the list is walked without a copy.
  for (const auto& c : tweens_)
    if (!c->killed && !c->parent && c->targetKey == target && !c->TargetGone()) out.push_back(Tween(c));
  return out;
}

int TweenManager::ActiveCount() const {
  int count = 0;
  for (const auto& c : tweens_)
    if (!c->killed && !c->parent) ++count;
  return count;
}

void TweenManager::Release(const Core* core) {
  std::erase_if(tweens_, [core](const auto& c) { return c.get() == core; });
}

void TweenManager::OnPreUpdate() {
  const double scaledNow = Time::TimeSinceStart();
  const double unscaledNow = Time::UnscaledTime();
  // Both differences are taken in each update, so a tween switched by SetUpdate() goes on with one
  // update's time from its new clock.
  const double scaled = scaledNow - lastScaled_;
  const double unscaled = unscaledNow - lastUnscaled_;
  lastScaled_ = scaledNow;
  lastUnscaled_ = unscaledNow;

  Sweep();
  // Tweens made while this frame's tweens play first move in the next frame.
  const auto snapshot = tweens_;
  for (const auto& c : snapshot) {
    if (c->killed || c->parent) continue;
    // Each tween has its own try block, so a failing setter or callback does not hold up the
    // tweens after it.
    try {
      c->Advance(c->unscaled ? unscaled : scaled);
    } catch (const std::exception& e) {
      Debug::LogError(std::string("a tween failed and was killed: ") + e.what());
      // Quiet, because onKill is user code too and could throw out of this handler.
      c->KillQuietly();
    } catch (...) {
      Debug::LogError("a tween failed and was killed: unknown failure");
      c->KillQuietly();
    }
  }
  // Tweens that ended in this pass leave the list now, not in the next update.
  Sweep();
}

void TweenManager::OnShutdown() {
  // No onKill or other tween callback runs while the engine shuts down.
  for (const auto& c : tweens_) c->KillQuietly();
  tweens_.clear();
}

void TweenManager::Sweep() {
  std::erase_if(tweens_, [](const auto& c) { return c->killed || c->parent; });
}

}  // namespace engine
