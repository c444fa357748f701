/*
 * Keeps the time line of a tween or a sequence and moves it to a given second. Advance() turns
 * frame time into a new position, and Goto() does the work from there: it takes start values when
 * the delay is first over, finds the loop and the place in it, has Render() show it, then updates
 * the counts and runs the callbacks. A sequence renders by moving its children through their own
 * Goto(), so nesting follows the same path. Callbacks can kill the tween, which is why the killed
 * flag is tested again between steps.
 */
#include "TweenCore.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine::tween_detail {

double Core::FullDuration() const {
  if (loops < 0) return kInfinite;
  return delay + LoopDuration() * loops;
}

bool Core::TargetGone() const {
  // No key means the tween is bound to nothing and cannot lose its target; a key whose handle
  // gives null means the object is gone.
  if (!targetKey) return false;
  const Object* object = target.Get();
  if (!object || object->IsDestroying()) return true;
  const auto* component = dynamic_cast<const Component*>(object);
  const Transform* t = component ? &component->GetTransform() : nullptr;
  if (const auto* go = dynamic_cast<const GameObject*>(object)) t = &go->GetTransform();
  for (; t; t = t->Parent())
    if (t->GetGameObject().IsDestroying()) return true;
  return false;
}

float Core::EasedShare(int loopIndex, double loopPos) const {
  const double duration = LoopDuration();
  const double progress = duration > 0 ? loopPos / duration : 1.0;
  float share = EaseValue(ease, static_cast<float>(progress));
  // Halfway through loop 1 a linear share of 0.5 becomes 1.5, so a tween from 0 to 100 shows 150.
  if (loopType == LoopType::Incremental) share += static_cast<float>(loopIndex);
  return share;
}

void Core::Goto(double to) {
  if (killed) return;
  if (TargetGone()) {  // its setters would reach a destroyed object
    Kill(false);
    return;
  }
  const double full = FullDuration();
  to = std::clamp(to, 0.0, full);
  const bool forward = to >= elapsed;
  elapsed = to;
  if (!started) {
    if (to < delay) return;  // still waiting
    // A rewind does not clear this, so a restarted tween keeps the start values it took the first
    // time.
    started = true;
    Begin();
    Fire(cb.onStart);
    if (killed) return;
  }

  // Where in which loop, and how many loops are done.
  const double duration = LoopDuration();
  const double t = std::max(0.0, to - delay);
  int loopIndex = 0;
  int done = 0;
  double pos = 0;
  if (duration <= 0) {
    done = loops < 0 ? 1 : loops;
    loopIndex = std::max(0, done - 1);
  } else {
    // Three loops of 2 seconds: at t = 5, n is 2, so loop 2 is shown at 1 second with 2 loops
    // done. At t = 6, n is 3, and the last loop is held at its end instead of showing the start of
    // a fourth.
    const double n = std::floor(t / duration);
    if (loops >= 0 && n >= loops) {
      loopIndex = loops - 1;
      pos = duration;
      done = loops;
    } else {
      loopIndex = static_cast<int>(n);
      pos = t - n * duration;
      done = loopIndex;
    }
  }
  const bool turned = loopType == LoopType::Yoyo && loopIndex % 2 == 1;
  Render(loopIndex, turned ? duration - pos : pos);
  if (killed) return;
  Fire(cb.onUpdate);
  if (killed) return;

  const int before = completedLoops;
  // Stored before the callbacks so that they read the new count. Moving backward lowers it
  // silently, and passing the same loop ends forward reports them again.
  completedLoops = done;
  if (forward) {
    for (int i = before; i < done && !killed; ++i) Fire(cb.onStepComplete);
    if (killed) return;
  }
  if (to < full) complete = false;
  if (forward && !complete && to >= full) {
    complete = true;
    Fire(cb.onComplete);
  }
}

void Core::Advance(double dt) {
  if (killed || !playing) return;
  if (backwards) {
    const double to = std::max(rewindStop, elapsed - dt);
    Goto(to);
    if (killed) return;
    if (to <= rewindStop) {
      playing = false;
      rewindStop = 0;
      Fire(cb.onRewind);
    }
    return;
  }
  if (LoopDuration() <= 0 && loops < 0) {
    // Nothing to play for ever: treat as one loop.
    loops = 1;
  }
  Goto(std::min(FullDuration(), elapsed + dt));
  if (killed || !complete) return;
  playing = false;
  if (autoKill) Kill(false);
}

void Core::CompleteNow() {
  if (killed) return;
  // Endless loops end with the current one.
  if (loops < 0) loops = completedLoops + 1;
  backwards = false;
  Goto(FullDuration());
  if (killed) return;
  // Goto() completes only on a forward move. This covers a position beyond the end, as when
  // SetLoops() lowered the count after those loops had played.
  if (!complete) {
    complete = true;
    Fire(cb.onComplete);
  }
  playing = false;
}

void Core::Kill(bool completeFirst) {
  if (killed) return;
  if (completeFirst) CompleteNow();
  // The completion callback may have killed the tween already, and onKill must not run twice.
  if (killed) return;
  killed = true;
  playing = false;
  Fire(cb.onKill);
}

bool Core::Play() {
  if (killed || playing) return false;
  playing = true;
  Fire(cb.onPlay);
  return true;
}

bool Core::Pause() {
  if (killed || !playing) return false;
  playing = false;
  Fire(cb.onPause);
  return true;
}

void Core::ToStart(bool includeDelay) {
  backwards = false;
  rewindStop = 0;
  Goto(includeDelay ? 0.0 : delay);
  // Cleared after the move, because Goto() counts the loops of a zero-length time line as done at
  // once and can mark it complete.
  completedLoops = 0;
  complete = false;
}

void Core::Restart(bool includeDelay) {
  if (killed) return;
  ToStart(includeDelay);
  if (!killed && !playing) {
    playing = true;
    Fire(cb.onPlay);
  }
}

void Core::Rewind(bool includeDelay) {
  if (killed) return;
  ToStart(includeDelay);
  playing = false;
  if (!killed) Fire(cb.onRewind);
}

void Core::SmoothRewind() {
  if (killed) return;
  backwards = true;
  // With a delay of 1 it stops at 1 from anywhere later; at 0.4, still waiting, it stops where it
  // is.
  rewindStop = std::min<double>(delay, elapsed);
  if (!playing) {
    playing = true;
    Fire(cb.onPlay);
  }
}

void Core::PlayDirection(bool backwardsNow) {
  backwards = backwardsNow;
  rewindStop = 0;
  Play();
}

void Core::CompleteAndAutoKill() {
  CompleteNow();
  if (autoKill) Kill(false);
}

// ---- sequences ------------------------------------------------------------------------

bool SequenceCore::Holds(const Core* core) const {
  for (const Item& item : items_) {
    if (item.core.get() == core) return true;
    if (auto* seq = dynamic_cast<const SequenceCore*>(item.core.get()); seq && seq->Holds(core)) return true;
  }
  return false;
}

const char* SequenceCore::Refusal(const Core* child) const {
  if (!child || child->killed) return "the tween is gone";
  if (child == this) return "a sequence cannot hold itself";
  if (Locked()) return "the sequence has already started";
  if (child->parent) return "the tween is already in a sequence";
  if (child->started || child->elapsed > 0) return "the tween has already started";
  if (child->loops < 0) return "a tween that loops for ever has no end in a sequence";
  if (auto* seq = dynamic_cast<const SequenceCore*>(child); seq && seq->Holds(this))
    return "the tween holds this sequence";
  return nullptr;
}

void SequenceCore::Insert(const std::shared_ptr<Core>& child, double at, bool isCallback) {
  if (at < 0) at = 0;
  child->parent = this;
  // upper_bound puts a child after those with the same start, so of two that set one value at the
  // same time, the later added is applied last when moving forward.
  const auto pos =
      std::upper_bound(items_.begin(), items_.end(), at, [](double a, const Item& i) { return a < i.start; });
  items_.insert(pos, Item{at, child});
  if (!isCallback) lastStart_ = at;
  Extend(at + child->FullDuration());
}

void SequenceCore::InsertCallback(std::function<void()> action, double at) {
  // A callback is a child of length 0 with nothing to read or show; moving onto or past its time
  // completes it, which runs the action.
  auto call = std::make_shared<TweenerCore>(nullptr, nullptr, 0.0);
  call->cb.onComplete = std::move(action);
  Insert(call, at, true);
}

void SequenceCore::Shift(double seconds) {
  for (Item& item : items_) item.start += seconds;
  lastStart_ += seconds;
  length_ += seconds;
}

void SequenceCore::Move(double from, double to) {
  // Only children whose time overlaps the stretch passed change: those wholly before it are
  // at their ends already, those wholly after it at their starts (or not started).
  const double lo = std::min(from, to), hi = std::max(from, to);
  auto visit = [&](size_t i) {
    const double start = items_[i].start;
    const auto core = items_[i].core;  // a callback may change the list
    if (core->killed || start > hi || start + core->FullDuration() < lo) return;
    if (to >= start) {
      // Goto() clamps at the child's end: one of 1 second placed at 2, with the sequence moving to
      // 5, goes to 1 and completes.
      core->Goto(to - start);
    } else if (core->started) {
      core->Goto(0);
      core->complete = false;  // it completes again when reached once more
    }
  };
  if (to >= from) {
    for (size_t i = 0; i < items_.size() && !killed; ++i) visit(i);
  } else {
    for (size_t i = items_.size(); i-- > 0 && !killed;) visit(i);
  }
}

void SequenceCore::Render(int loopIndex, double loopPos) {
  const double length = length_;
  double time = 0;
  // Some eases overshoot their ends, so the eased time is clamped to the time line. A length of 0
  // stays at time 0 and avoids the division.
  if (length > 0) time = std::clamp(length * EaseValue(ease, static_cast<float>(loopPos / length)), 0.0, length);

  if (loopIndex != shownLoop_) {
    const bool adjacent = loopIndex - shownLoop_ == 1 || shownLoop_ - loopIndex == 1;
    if (loopType == LoopType::Yoyo) {
      // Neighbouring loops meet at the end (after a forward loop) or at the start (after a
      // backward one); a jump over several loops goes straight to its place.
      if (adjacent) {
        // Loops 0 and 1 meet at the end, loops 1 and 2 at the start.
        const double meet = std::min(loopIndex, shownLoop_) % 2 == 0 ? length : 0.0;
        Move(shownTime_, meet);
        shownTime_ = meet;
      }
    } else if (loopIndex > shownLoop_) {
      // The loop ends, then the next one starts from the beginning.
      Move(shownTime_, length);
      // Going back over the children clears their complete flags, so their completion callbacks
      // can run again in the new loop.
      Move(length, 0);
      shownTime_ = 0;
    } else {
      // Back to the start of this loop, then (unless going to a start) to the end of an earlier one.
      Move(shownTime_, 0);
      shownTime_ = 0;
      if (time > 0) {
        Move(0, length);
        shownTime_ = length;
      }
    }
    shownLoop_ = loopIndex;
  }
  Move(shownTime_, time);
  shownTime_ = time;
}

}  // namespace engine::tween_detail
