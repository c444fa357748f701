// A colour gradient over the parameter range 0 to 1: colour keys and alpha keys, each list
// kept sorted by time. Between two keys the value is blended linearly (Blend) or taken from
// the key at or after the parameter (Fixed); before the first key it is the first key's value,
// after the last the last key's. Parameters outside 0..1 are clamped; a parameter that is not
// a number reads as 0. A gradient without keys is opaque white.
// Thread rules: a plain value, usable anywhere.
#pragma once

#include <vector>

#include "engine/Math.h"

namespace engine {

struct GradientColorKey {
  Color color;  // alpha ignored
  float time = 0;
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
};

enum class GradientMode { Blend = 0, Fixed = 1 };

class Gradient {
 public:
  // White from 0 to 1, opaque.
  Gradient();
  Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

  GradientMode mode = GradientMode::Blend;

  // Key times are clamped to 0..1; keys are sorted by time (keys of equal time keep their order).
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& ColorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& AlphaKeys() const { return alphaKeys_; }

  Color Evaluate(float time) const;

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
