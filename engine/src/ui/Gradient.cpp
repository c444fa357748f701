/*
 * Evaluates a colour ramp by sampling two separate key lists, one for colour and one for alpha,
 * and joining the results. SetKeys leaves both lists non-empty, clamped to 0..1 and sorted by
 * time, and Sample relies on this when it reads the first key and walks forward.
 */
#include "engine/ui/Gradient.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// std::clamp hands a NaN back unchanged, so NaN becomes 0 first; a NaN key time would also break
// the ordering used by the sort.
float ClampTime(float t) { return std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f); }

// The value of a key list at t: `value(key)` gives a key's value, `lerp` blends two of them.
template <class Key, class Value, class GetValue, class Lerp>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, GetValue value, Lerp lerp) {
  if (t <= keys.front().time) return value(keys.front());
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t > keys[i].time) continue;
    // Fixed takes the key that ends the segment: with keys at 0 and 0.5, a time of 0.125 gives the
    // key at 0.5.
    if (mode == GradientMode::Fixed) return value(keys[i]);
    const float span = keys[i].time - keys[i - 1].time;
    const float f = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
    return lerp(value(keys[i - 1]), value(keys[i]), f);
  }
  return value(keys.back());
}

}  // namespace

Gradient::Gradient() : Gradient({}, {}) {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  if (colorKeys.empty()) colorKeys = {{Color::White(), 0}, {Color::White(), 1}};
  if (alphaKeys.empty()) alphaKeys = {{1, 0}, {1, 1}};
  for (auto& k : colorKeys) k.time = ClampTime(k.time);
  for (auto& k : alphaKeys) k.time = ClampTime(k.time);
  // Stability keeps keys of equal time in the order given. Two keys at 0.5 make a hard step: 0.5
  // itself gives the first, and later times blend from the second.
  std::stable_sort(colorKeys.begin(), colorKeys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float time) const {
  const float t = ClampTime(time);
  Color c = Sample<GradientColorKey, Color>(
      colorKeys_, t, mode, [](const GradientColorKey& k) { return k.color; },
      [](Color a, Color b, float f) { return Color::Lerp(a, b, f); });
  // Replaces whatever alpha the colour keys carried.
  c.a = Sample<GradientAlphaKey, float>(
      alphaKeys_, t, mode, [](const GradientAlphaKey& k) { return k.alpha; },
      [](float a, float b, float f) { return a + (b - a) * f; });
  return c;
}

}  // namespace engine
