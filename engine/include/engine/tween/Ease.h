// Ease curves of the tween manager: how an animation's progress (0 at its start, 1 at its end)
// maps to the share of the way from the start value to the end value. The curves are the
// classic ones (sine, power, exponential, circular, elastic, back, bounce in their in, out and
// in-out forms); elastic and back ones overshoot, so values beyond 0..1 occur between the ends.
// Every curve gives exactly 0 at progress 0 and exactly 1 at progress 1.
// Thread rules: pure functions, usable anywhere.
#pragma once

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

// The eased share for a progress in 0..1 (progress outside is clamped).
float EaseValue(Ease ease, float progress);

}  // namespace engine
