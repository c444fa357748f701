// The tween manager: the engine system that owns and plays every animation (see Tween.h).
// It is added to the running engine on first use (Get) and moves the animations on in the
// pre-update stage, after the physics steps and before the frame hooks, so the frame's
// behaviours, routines and the UI rebuild of the same frame all see this frame's values, and
// an animation made during a frame first moves in the next one, by that frame's time.
//
// An animation bound to a target (SetTarget) is killed, without its completion callback, on
// the first frame after its target was destroyed. What an animation's setter or callback
// throws while the manager plays it is logged as an error and kills that animation (for a
// tween inside a sequence, the whole sequence); thrown from a play control, it reaches the
// caller of that control. When the engine stops, the remaining animations end silently.
// Thread rules: main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class Object;

class TweenManager : public EngineSystem {
 public:
  TweenManager();
  ~TweenManager() override;

  // The manager of the running engine, added on first use. Throws std::logic_error when no
  // engine runs.
  static TweenManager& Get();
  // The same, or null when there is none.
  static TweenManager* Find();

  // A tween of a value from what `getter` gives when the tween starts to `endValue` over
  // `duration` seconds; `setter` gets every new value.
  Tweener To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration);
  Tweener To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue, float duration);
  Tweener To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue, float duration);
  Tweener To(std::function<Vector4()> getter, std::function<void(Vector4)> setter, Vector4 endValue, float duration);
  Tweener To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue, float duration);
  Tweener To(std::function<Rect()> getter, std::function<void(Rect)> setter, Rect endValue, float duration);
  // A tween of any shape: `start` runs once when the delay is over (to take start values),
  // then `apply` gets every eased share (0 at the start, 1 at the end, beyond for overshooting
  // eases, plus the loop number for incremental loops) and the snapping switch.
  Tweener Custom(std::function<void()> start, std::function<void(float eased, bool snapping)> apply, float duration);
  Sequence NewSequence();

  // Play controls for every top-level animation bound to `target`; each returns how many
  // animations it changed (Restart, Rewind and Kill: how many it reached).
  int Play(const Object* target);
  int Pause(const Object* target);
  int PlayForward(const Object* target);
  int PlayBackwards(const Object* target);
  int SmoothRewind(const Object* target);
  int Restart(const Object* target, bool includeDelay = true);
  int Rewind(const Object* target, bool includeDelay = true);
  int Complete(const Object* target);
  int Kill(const Object* target, bool complete = false);
  int KillAll(bool complete = false);

  // The live top-level animations bound to `target`, oldest first.
  std::vector<Tween> TweensOf(const Object* target) const;
  // Live top-level animations.
  int ActiveCount() const;

  void OnPreUpdate() override;
  void OnShutdown() override;

  // For the animations themselves: a sequence takes a tween over (it leaves the top level).
  void Release(const tween_detail::Core* core);

 private:
  template <class F>
  int EachOf(const Object* target, F&& f);
  Tweener Add(std::shared_ptr<tween_detail::Core> core);
  void Sweep();

  std::vector<std::shared_ptr<tween_detail::Core>> tweens_;
  double lastScaled_ = 0;
  double lastUnscaled_ = 0;
};

}  // namespace engine
