// Handles of running animations. The tween manager owns every animation; a handle only refers
// to one, so a killed animation, or one that completed and was killed by its auto-kill, reads
// as gone (IsActive false) and every call on it does nothing.
//
// An animation plays on from the frame after it was made: each frame it moves on by the
// frame's scaled time (or unscaled time after SetUpdate(true)). Its time line is the delay,
// then its duration once per loop. A tweener animates one value; its start value is taken
// when its delay is over. A sequence plays tweens laid out on its own time line (append one
// after another, join to the start of the last one added, insert at a time); a tween that is
// part of a sequence is played only by it, and its play controls do nothing.
//
// Defaults: ease OutQuad for tweeners and Linear for sequences, one loop, no delay, auto-kill
// on, scaled time. Callbacks are set with the On... calls; setting one again replaces it.
// Thread rules: main thread only.
#pragma once

#include <functional>
#include <memory>

#include "engine/tween/Ease.h"

namespace engine {

class Object;
class TweenManager;

namespace tween_detail {
class Core;
class SequenceCore;
}  // namespace tween_detail

// How loops follow each other: Restart starts each loop from the start value again, Yoyo
// plays every second loop backwards, Incremental starts each loop where the last one ended.
enum class LoopType { Restart, Yoyo, Incremental };

class Tween {
 public:
  Tween() = default;

  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  bool IsBackwards() const;
  // Part of a sequence.
  bool IsNested() const;
  // One loop, or the whole time line without the delay (-1 with infinite loops).
  float Duration(bool includeLoops = true) const;
  // Time played, delay included; with includeLoops false, the time within the current loop.
  float Elapsed(bool includeLoops = true) const;
  int Loops() const;
  int CompletedLoops() const;
  float Delay() const;
  // The object the animation was bound to; null when unbound or gone.
  Object* Target() const;

  // Play controls (top-level animations only).
  void Play();
  void Pause();
  void TogglePause();
  void PlayForward();
  void PlayBackwards();
  // Plays backwards to the start of the first loop (the delay is not waited for again).
  void SmoothRewind();
  // Back to the start and playing again; the delay is played again when includeDelay.
  void Restart(bool includeDelay = true);
  // Back to the start and paused.
  void Rewind(bool includeDelay = true);
  // To the end at once (for infinite loops, the end of the current loop); the completion
  // callback runs, and auto-kill kills it.
  void Complete();
  // Ends the animation where it is (no completion callback), or at its end when `complete`.
  void Kill(bool complete = false);
  // Moves to a time of its time line (delay included) and plays on or stays paused.
  void Goto(float seconds, bool andPlay = false);

  // The same animation (also when both are gone).
  bool operator==(const Tween& other) const;
  explicit operator bool() const { return IsActive(); }

 protected:
  friend class TweenManager;
  friend class Sequence;
  explicit Tween(const std::shared_ptr<tween_detail::Core>& core) : core_(core) {}
  tween_detail::Core* Live() const;
  std::shared_ptr<tween_detail::Core> Lock() const;

  void DoSetEase(Ease ease);
  void DoSetLoops(int loops, LoopType type);
  void DoSetDelay(float seconds);
  void DoSetAutoKill(bool on);
  void DoSetUpdate(bool unscaled);
  void DoSetTarget(Object* target);
  enum class Callback { Start, Play, Pause, Update, StepComplete, Complete, Kill, Rewind };
  void DoSet(Callback which, std::function<void()> action);

  std::weak_ptr<tween_detail::Core> core_;
};

// The settings shared by tweeners and sequences, each returning the handle for chaining.
template <class Self>
class TweenOptions : public Tween {
 public:
  Self& SetEase(Ease ease) {
    DoSetEase(ease);
    return Me();
  }
  // Loops: a count, or -1 to loop for ever. Refused for a tween inside a sequence.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
    DoSetLoops(loops, type);
    return Me();
  }
  // Refused once the animation started or is inside a sequence.
  Self& SetDelay(float seconds) {
    DoSetDelay(seconds);
    return Me();
  }
  Self& SetAutoKill(bool on) {
    DoSetAutoKill(on);
    return Me();
  }
  // true: moved on by unscaled time, so a time scale of 0 does not stop it.
  Self& SetUpdate(bool unscaled) {
    DoSetUpdate(unscaled);
    return Me();
  }
  // Binds the animation to an object: it is killed when the object is destroyed, and the
  // manager's play controls by target reach it.
  Self& SetTarget(Object* target) {
    DoSetTarget(target);
    return Me();
  }

  Self& OnStart(std::function<void()> a) {
    DoSet(Callback::Start, std::move(a));
    return Me();
  }
  Self& OnPlay(std::function<void()> a) {
    DoSet(Callback::Play, std::move(a));
    return Me();
  }
  Self& OnPause(std::function<void()> a) {
    DoSet(Callback::Pause, std::move(a));
    return Me();
  }
  // After every change of the values.
  Self& OnUpdate(std::function<void()> a) {
    DoSet(Callback::Update, std::move(a));
    return Me();
  }
  // At the end of every loop.
  Self& OnStepComplete(std::function<void()> a) {
    DoSet(Callback::StepComplete, std::move(a));
    return Me();
  }
  Self& OnComplete(std::function<void()> a) {
    DoSet(Callback::Complete, std::move(a));
    return Me();
  }
  Self& OnKill(std::function<void()> a) {
    DoSet(Callback::Kill, std::move(a));
    return Me();
  }
  // When played backwards to the start, or rewound.
  Self& OnRewind(std::function<void()> a) {
    DoSet(Callback::Rewind, std::move(a));
    return Me();
  }

 protected:
  TweenOptions() = default;
  explicit TweenOptions(const std::shared_ptr<tween_detail::Core>& core) : Tween(core) {}

 private:
  Self& Me() { return static_cast<Self&>(*this); }
};

class Tweener : public TweenOptions<Tweener> {
 public:
  Tweener() = default;
  // Rounds the animated values to whole numbers.
  Tweener& SetSnapping(bool on);

 private:
  friend class TweenManager;
  explicit Tweener(const std::shared_ptr<tween_detail::Core>& core) : TweenOptions(core) {}
};

class Sequence : public TweenOptions<Sequence> {
 public:
  Sequence() = default;

  // Each refuses, with an error in the log, a tween that is gone, already started, already in
  // a sequence, looping for ever or holding this sequence, and any addition once this
  // sequence has started.
  Sequence& Append(const Tween& tween);
  // At the start time of the last tween added.
  Sequence& Join(const Tween& tween);
  Sequence& Insert(float atSeconds, const Tween& tween);
  // At the start, moving everything already in it later by the tween's length.
  Sequence& Prepend(const Tween& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> action);
  Sequence& InsertCallback(float atSeconds, std::function<void()> action);

 private:
  friend class TweenManager;
  explicit Sequence(const std::shared_ptr<tween_detail::Core>& core) : TweenOptions(core) {}
  tween_detail::SequenceCore* Seq(const char* operation) const;
};

}  // namespace engine
