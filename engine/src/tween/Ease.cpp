/*
 * EaseValue turns the elapsed share p of a tween into its eased share by running the chosen tweeny
 * curve from 0 to 1. Both ends are answered before the curve is chosen, so a p outside the range
 * gives the nearest end.
 */
#include "engine/tween/Ease.h"

// Only the easing curves are taken from the library; time lines are the manager's own.
#include <tweeny/easing.h>

namespace engine {

namespace {

// Each curve run from 0 to 1, so the result is the eased share.
template <class Curve>
float Run(const Curve& curve, float p) {
  // With 0 and 1 as start and end, the curve's value is itself the share: InQuad at p = 0.5 gives
  // 0.25.
  return curve.run(p, 0.0f, 1.0f);
}

}  // namespace

float EaseValue(Ease ease, float p) {
  // The exponential curves only approach their ends; pin both ends for every curve.
  if (!(p > 0.0f)) return 0.0f;
  // NaN has already left with 0, because it fails the comparison above.
  if (p >= 1.0f) return 1.0f;
  using E = tweeny::easing;
  // Back and elastic curves overshoot, so a result between the ends may lie below 0 or above 1.
  // Without a default label, compilers can warn about an Ease value that has no case.
  switch (ease) {
    case Ease::Linear:
      return Run(E::linear, p);
    case Ease::InSine:
      return Run(E::sinusoidalIn, p);
    case Ease::OutSine:
      return Run(E::sinusoidalOut, p);
    case Ease::InOutSine:
      return Run(E::sinusoidalInOut, p);
    case Ease::InQuad:
      return Run(E::quadraticIn, p);
    case Ease::OutQuad:
      return Run(E::quadraticOut, p);
    case Ease::InOutQuad:
      return Run(E::quadraticInOut, p);
    case Ease::InCubic:
      return Run(E::cubicIn, p);
    case Ease::OutCubic:
      return Run(E::cubicOut, p);
    case Ease::InOutCubic:
      return Run(E::cubicInOut, p);
    case Ease::InQuart:
      return Run(E::quarticIn, p);
    case Ease::OutQuart:
      return Run(E::quarticOut, p);
    case Ease::InOutQuart:
      return Run(E::quarticInOut, p);
    case Ease::InQuint:
      return Run(E::quinticIn, p);
    case Ease::OutQuint:
      return Run(E::quinticOut, p);
    case Ease::InOutQuint:
      return Run(E::quinticInOut, p);
    case Ease::InExpo:
      return Run(E::exponentialIn, p);
    case Ease::OutExpo:
      return Run(E::exponentialOut, p);
    case Ease::InOutExpo:
      return Run(E::exponentialInOut, p);
    case Ease::InCirc:
      return Run(E::circularIn, p);
    case Ease::OutCirc:
      return Run(E::circularOut, p);
    case Ease::InOutCirc:
      return Run(E::circularInOut, p);
    case Ease::InElastic:
      return Run(E::elasticIn, p);
    case Ease::OutElastic:
      return Run(E::elasticOut, p);
    case Ease::InOutElastic:
      return Run(E::elasticInOut, p);
    case Ease::InBack:
      return Run(E::backIn, p);
    case Ease::OutBack:
      return Run(E::backOut, p);
    case Ease::InOutBack:
      return Run(E::backInOut, p);
    case Ease::InBounce:
      return Run(E::bounceIn, p);
    case Ease::OutBounce:
      return Run(E::bounceOut, p);
    case Ease::InOutBounce:
      return Run(E::bounceInOut, p);
  }
  // Reached by a value outside the listed cases, such as one cast from a number; it then moves
  // linearly.
  return p;
}

}  // namespace engine
