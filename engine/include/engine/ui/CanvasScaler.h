// How a canvas scales with the screen. The reference resolution and the width-or-height
// match decide the canvas scale factor: match 0 follows the width, 1 the height.
// Thread rules: main thread only.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };

class CanvasScaler : public Behaviour {
 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.0f;

  float MatchWidthOrHeight() const { return matchWidthOrHeight; }
  void SetMatchWidthOrHeight(float match) { matchWidthOrHeight = match; }
  // The scale from canvas units to screen pixels for a screen of this size.
  float ScaleFactor(float screenWidth, float screenHeight) const;
};

}  // namespace engine
