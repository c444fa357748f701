/*
 * Turns calls on light tween handles into operations on the shared core behind them. A handle
 * holds only a weak reference, so a call first locks the core and does nothing, or returns a
 * neutral value, once the tween is gone. Play controls are refused for a nested tween, whose time
 * the sequence drives. The sequence builders check that the sequence has not started, check the
 * child, then place it on the time line and take it off the manager's top level.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "TweenCore.h"
#include "engine/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {

using tween_detail::Core;
using tween_detail::SequenceCore;

namespace {

// Play controls belong to the sequence a tween is in.
bool Controllable(const Core& c, const char* operation) {
  if (!c.parent) return true;
  Debug::LogWarning(std::string("Tween.") + operation +
                    ": the tween is part of a sequence; control the sequence instead");
  return false;
}

}  // namespace

// The returned shared pointer keeps the core alive while a control runs, even if a callback fired
// by it drops the manager's reference.
std::shared_ptr<Core> Tween::Lock() const {
  auto c = core_.lock();
  if (!c) return nullptr;
  // A tween inside a killed sequence is gone with it.
  for (const Core* p = c.get(); p; p = p->parent)
    if (p->killed) return nullptr;
  return c;
}

Core* Tween::Live() const { return Lock().get(); }

bool Tween::IsActive() const { return Live() != nullptr; }
bool Tween::IsPlaying() const {
  const Core* c = Live();
  return c && c->playing;
}
bool Tween::IsComplete() const {
  const Core* c = Live();
  return c && c->complete;
}
bool Tween::IsBackwards() const {
  const Core* c = Live();
  return c && c->backwards;
}
bool Tween::IsNested() const {
  const Core* c = Live();
  return c && c->parent;
}

// The delay is left out in both forms: three loops of 2 seconds give 6 with loops and 2 without.
// Endless loops give -1 when loops are included.
float Tween::Duration(bool includeLoops) const {
  const Core* c = Live();
  if (!c) return 0;
  if (!includeLoops) return static_cast<float>(c->LoopDuration());
  if (c->loops < 0) return -1;
  return static_cast<float>(c->LoopDuration() * c->loops);
}

float Tween::Elapsed(bool includeLoops) const {
  const Core* c = Live();
  if (!c) return 0;
  if (includeLoops) return static_cast<float>(c->elapsed);
  const double duration = c->LoopDuration();
  if (duration <= 0) return 0;
  // At the end fmod would wrap to 0: two loops of 2 seconds after a delay of 1 give fmod(4, 2) =
  // 0, so the full loop length is returned instead.
  if (c->complete) return static_cast<float>(duration);
  return static_cast<float>(std::fmod(std::max(0.0, c->elapsed - c->delay), duration));
}

int Tween::Loops() const {
  const Core* c = Live();
  return c ? c->loops : 0;
}
int Tween::CompletedLoops() const {
  const Core* c = Live();
  return c ? c->completedLoops : 0;
}
float Tween::Delay() const {
  const Core* c = Live();
  return c ? c->delay : 0;
}
Object* Tween::Target() const {
  const Core* c = Live();
  return c ? c->target.Get() : nullptr;
}

void Tween::Play() {
  if (auto c = Lock(); c && Controllable(*c, "Play")) c->Play();
}
void Tween::Pause() {
  if (auto c = Lock(); c && Controllable(*c, "Pause")) c->Pause();
}
void Tween::TogglePause() {
  if (auto c = Lock(); c && Controllable(*c, "TogglePause")) {
    if (c->playing) {
      c->Pause();
    } else {
      c->Play();
    }
  }
}
void Tween::PlayForward() {
  if (auto c = Lock(); c && Controllable(*c, "PlayForward")) c->PlayDirection(false);
}
void Tween::PlayBackwards() {
  if (auto c = Lock(); c && Controllable(*c, "PlayBackwards")) c->PlayDirection(true);
}
void Tween::SmoothRewind() {
  if (auto c = Lock(); c && Controllable(*c, "SmoothRewind")) c->SmoothRewind();
}
void Tween::Restart(bool includeDelay) {
  if (auto c = Lock(); c && Controllable(*c, "Restart")) c->Restart(includeDelay);
}
void Tween::Rewind(bool includeDelay) {
  if (auto c = Lock(); c && Controllable(*c, "Rewind")) c->Rewind(includeDelay);
}
void Tween::Complete() {
  if (auto c = Lock(); c && Controllable(*c, "Complete")) c->CompleteAndAutoKill();
}
// Has no Controllable() check: a nested tween may be killed by itself, and the sequence then
// passes over it while its place on the time line stays.
void Tween::Kill(bool complete) {
  if (auto c = Lock()) c->Kill(complete);
}
void Tween::Goto(float seconds, bool andPlay) {
  if (auto c = Lock(); c && Controllable(*c, "Goto")) {
    c->Goto(seconds);
    // Goto() can end the tween, through a callback or a destroyed target. The flag is set
    // directly, so neither onPlay nor onPause runs.
    if (!c->killed) c->playing = andPlay;
  }
}

bool Tween::operator==(const Tween& other) const {
  // Compares the ownership of the weak references, not locked pointers, so two handles of one
  // tween stay equal after its core is gone.
  return !core_.owner_before(other.core_) && !other.core_.owner_before(core_);
}

void Tween::DoSetEase(Ease ease) {
  if (Core* c = Live()) c->ease = ease;
}

void Tween::DoSetLoops(int loops, LoopType type) {
  Core* c = Live();
  if (!c) return;
  if (c->parent) {
    Debug::LogWarning("Tween.SetLoops: the tween is part of a sequence, whose time line is laid out; loops unchanged");
    return;
  }
  // Any negative count becomes -1, the mark for endless, and 0 becomes 1, so a time line has at
  // least one loop.
  c->loops = loops < 0 ? -1 : std::max(loops, 1);
  c->loopType = type;
}

void Tween::DoSetDelay(float seconds) {
  Core* c = Live();
  if (!c) return;
  if (c->parent || c->started || c->elapsed > 0) {
    Debug::LogWarning("Tween.SetDelay: the tween has started or is part of a sequence; delay unchanged");
    return;
  }
  c->delay = std::max(0.0f, seconds);
}

void Tween::DoSetAutoKill(bool on) {
  if (Core* c = Live()) c->autoKill = on;
}

void Tween::DoSetUpdate(bool unscaled) {
  if (Core* c = Live()) c->unscaled = unscaled;
}

void Tween::DoSetTarget(Object* target) {
  if (Core* c = Live()) {
    // The raw pointer serves for comparing targets and for telling a bound tween from an unbound
    // one; the handle tells whether the object still exists. Passing null unbinds the tween.
    c->targetKey = target;
    c->target = Handle<Object>(target);
  }
}

void Tween::DoSet(Callback which, std::function<void()> action) {
  Core* c = Live();
  if (!c) return;
  switch (which) {
    case Callback::Start:
      c->cb.onStart = std::move(action);
      break;
    case Callback::Play:
      c->cb.onPlay = std::move(action);
      break;
    case Callback::Pause:
      c->cb.onPause = std::move(action);
      break;
    case Callback::Update:
      c->cb.onUpdate = std::move(action);
      break;
    case Callback::StepComplete:
      c->cb.onStepComplete = std::move(action);
      break;
    case Callback::Complete:
      c->cb.onComplete = std::move(action);
      break;
    case Callback::Kill:
      c->cb.onKill = std::move(action);
      break;
    case Callback::Rewind:
      c->cb.onRewind = std::move(action);
      break;
  }
}

Tweener& Tweener::SetSnapping(bool on) {
  if (Core* c = Live()) c->snapping = on;
  return *this;
}

// ---- sequences ------------------------------------------------------------------------

namespace {

void LogRefusal(const char* operation, const char* why) {
  Debug::LogError(std::string("Sequence.") + operation + ": " + why + "; nothing was added");
}

// Adds `tween` to `seq` through `place` (which gets the tween's core and its length); the
// tween leaves the manager's top level.
template <class Place>
void AddTo(SequenceCore* seq, const std::shared_ptr<Core>& child, const char* operation, Place&& place) {
  if (!seq) return;
  if (const char* why = seq->Refusal(child.get())) {
    LogRefusal(operation, why);
    return;
  }
  place(child);
  // The sequence owns the child from here on, so the manager's own reference is dropped at once
  // and not at its next sweep.
  if (TweenManager* m = TweenManager::Find()) m->Release(child.get());
}

}  // namespace

SequenceCore* Sequence::Seq(const char* operation) const {
  // The cast relies on a Sequence handle being made from a SequenceCore, as NewSequence() does.
  auto* seq = static_cast<SequenceCore*>(Live());
  if (seq && seq->Locked()) {
    LogRefusal(operation, "the sequence has already started");
    return nullptr;
  }
  return seq;
}

Sequence& Sequence::Append(const Tween& tween) {
  SequenceCore* seq = Seq("Append");
  // The length is read when the child is placed: after a tween of 2 seconds, one of 3 starts at 2
  // and the length becomes 5.
  AddTo(seq, tween.Lock(), "Append", [&](const std::shared_ptr<Core>& c) { seq->Insert(c, seq->Length()); });
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  SequenceCore* seq = Seq("Join");
  // LastStart() follows the tween added last, not the one latest on the time line: an Insert at 1
  // after an Append at 4 makes Join use 1.
  AddTo(seq, tween.Lock(), "Join", [&](const std::shared_ptr<Core>& c) { seq->Insert(c, seq->LastStart()); });
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
  SequenceCore* seq = Seq("Insert");
  AddTo(seq, tween.Lock(), "Insert", [&](const std::shared_ptr<Core>& c) { seq->Insert(c, atSeconds); });
  return *this;
}

Sequence& Sequence::Prepend(const Tween& tween) {
  SequenceCore* seq = Seq("Prepend");
  AddTo(seq, tween.Lock(), "Prepend", [&](const std::shared_ptr<Core>& c) {
    // Room is made first, for the child's delay and loops together; endless children were refused
    // before this, so it is finite. Prepending 1 second to tweens at 0 and 2 moves them to 1 and
    // 3. Insert then makes 0 the place for the next Join.
    seq->Shift(c->FullDuration());
    seq->Insert(c, 0);
  });
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  // Only the length grows, so a Join after it still starts with the last tween, not after the gap.
  if (SequenceCore* seq = Seq("AppendInterval"); seq && seconds > 0) seq->Extend(seq->Length() + seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (SequenceCore* seq = Seq("PrependInterval"); seq && seconds > 0) seq->Shift(seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> action) {
  if (SequenceCore* seq = Seq("AppendCallback")) seq->InsertCallback(std::move(action), seq->Length());
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> action) {
  if (SequenceCore* seq = Seq("InsertCallback")) seq->InsertCallback(std::move(action), atSeconds);
  return *this;
}

}  // namespace engine
