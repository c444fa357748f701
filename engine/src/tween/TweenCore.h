// The inner state of one animation and its time line, shared by the tween handles, the
// sequences and the manager. Not a public header.
// Thread rules: main thread only.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine::tween_detail {

struct Callbacks {
  std::function<void()> onStart, onPlay, onPause, onUpdate, onStepComplete, onComplete, onKill, onRewind;
};

class Core {
 public:
  virtual ~Core() = default;

  // ---- settings ----
  Ease ease = Ease::OutQuad;
  float delay = 0;
  int loops = 1;  // -1: for ever
  LoopType loopType = LoopType::Restart;
  bool autoKill = true;
  bool unscaled = false;
  bool snapping = false;
  const Object* targetKey = nullptr;  // identity only; alive while `target` is
  Handle<Object> target;
  Callbacks cb;

  // ---- state ----
  bool killed = false;
  bool playing = true;
  bool backwards = false;
  bool started = false;   // its delay is over and its start values are taken
  bool complete = false;  // at the end of its time line
  double elapsed = 0;     // delay included
  int completedLoops = 0;
  double rewindStop = 0;  // where playing backwards stops
  SequenceCore* parent = nullptr;

  // One loop, in seconds.
  virtual double LoopDuration() const = 0;
  // Delay and every loop; infinite when it loops for ever.
  double FullDuration() const;
  // Bound to an object that is destroyed or marked for destruction (with its own object or
  // one above it, for a component).
  bool TargetGone() const;

  // Moves to `to` seconds of the time line (clamped), showing the values there and running
  // the callbacks passed on the way (completion callbacks only when moving forward).
  void Goto(double to);
  // One frame of top-level play by `dt` seconds.
  void Advance(double dt);
  // To the end (of the current loop when it loops for ever), with the completion callback.
  void CompleteNow();
  void Kill(bool completeFirst);
  // Ends without any callback (the engine stops, or a callback failed).
  void KillQuietly() {
    killed = true;
    playing = false;
  }
  // Returns whether the state changed.
  bool Play();
  bool Pause();
  void Restart(bool includeDelay);
  void Rewind(bool includeDelay);
  void SmoothRewind();
  // Plays in the given direction from where it is (a smooth rewind's stop is dropped).
  void PlayDirection(bool backwardsNow);
  // Completes, then kills when auto-kill is on.
  void CompleteAndAutoKill();

 protected:
  // The delay is over for the first time: take start values.
  virtual void Begin() {}
  // Back to the start of the time line (or the end of the delay), values shown there.
  void ToStart(bool includeDelay);
  // Show the values at `loopPos` seconds into loop `loopIndex` (Yoyo loops already turned).
  virtual void Render(int loopIndex, double loopPos) = 0;
  // The eased share at that place, the loop number added for incremental loops.
  float EasedShare(int loopIndex, double loopPos) const;
  static void Fire(const std::function<void()>& action) {
    if (action) action();
  }
};

// A tween of one value: a getter read at the start and an apply function.
class TweenerCore : public Core {
 public:
  TweenerCore(std::function<void()> begin, std::function<void(float, bool)> apply, double duration)
      : begin_(std::move(begin)), apply_(std::move(apply)), duration_(duration < 0 ? 0 : duration) {}
  double LoopDuration() const override { return duration_; }

 protected:
  void Begin() override {
    if (begin_) begin_();
  }
  void Render(int loopIndex, double loopPos) override {
    if (apply_) apply_(EasedShare(loopIndex, loopPos), snapping);
  }

 private:
  std::function<void()> begin_;
  std::function<void(float, bool)> apply_;
  double duration_;
};

// A time line of tweens and callbacks.
class SequenceCore : public Core {
 public:
  SequenceCore() { ease = Ease::Linear; }
  double LoopDuration() const override { return length_; }

  // Why `child` cannot be added now; null when it can.
  const char* Refusal(const Core* child) const;
  // Adds at `at` seconds (the caller checked Refusal); a tween (not a callback) becomes the
  // last one added, the place Join uses.
  void Insert(const std::shared_ptr<Core>& child, double at, bool isCallback = false);
  void InsertCallback(std::function<void()> action, double at);
  // Moves everything later by `seconds`.
  void Shift(double seconds);
  void Extend(double toSeconds) {
    if (toSeconds > length_) length_ = toSeconds;
  }
  double Length() const { return length_; }
  double LastStart() const { return lastStart_; }
  bool Locked() const { return started || elapsed > 0; }
  bool Holds(const Core* core) const;

 protected:
  void Render(int loopIndex, double loopPos) override;

 private:
  struct Item {
    double start;
    std::shared_ptr<Core> core;
  };
  // Moves the children from sequence time `from` to `to`: forward in start order, backward in
  // the reverse order, so the last one shown is the one that owns the value at `to`.
  void Move(double from, double to);

  std::vector<Item> items_;  // by start time, then by order of addition
  double length_ = 0;
  double lastStart_ = 0;
  double shownTime_ = 0;
  int shownLoop_ = 0;
};

constexpr double kInfinite = std::numeric_limits<double>::infinity();

}  // namespace engine::tween_detail
