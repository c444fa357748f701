/*
 * Works out how many screen pixels one canvas unit takes: a fixed factor, one from the screen's
 * density, or one from comparing the screen with a reference resolution.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/Engine.h"

namespace engine {

float CanvasScaler::ScaleFactor(float screenWidth, float screenHeight) const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor;
    case ScaleMode::ConstantPhysicalSize: {
      float dpi = Engine::CurrentOrNull() ? Screen::Dpi() : 0.0f;
      // Used when no engine is running or the screen reports no density.
      if (dpi <= 0) dpi = fallbackScreenDPI;
      float unitDpi = 72.0f;
      switch (physicalUnit) {
        case PhysicalUnit::Centimeters: unitDpi = 2.54f; break;
        case PhysicalUnit::Millimeters: unitDpi = 25.4f; break;
        case PhysicalUnit::Inches: unitDpi = 1.0f; break;
        case PhysicalUnit::Points: unitDpi = 72.0f; break;
        case PhysicalUnit::Picas: unitDpi = 6.0f; break;
      }
      // unitDpi is the number of units in an inch, so 144 dpi in points gives 2 pixels per unit.
      return dpi / unitDpi;
    }
    case ScaleMode::ScaleWithScreenSize:
      break;
  }
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1.0f;
  const float rw = screenWidth / referenceResolution.x;
  const float rh = screenHeight / referenceResolution.y;
  switch (screenMatchMode) {
    // The smaller ratio keeps the whole reference area on screen; the larger one, in Shrink, lets
    // the canvas be no larger than it on either axis.
    case ScreenMatchMode::Expand: return std::min(rw, rh);
    case ScreenMatchMode::Shrink: return std::max(rw, rh);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  // Logarithmic blend of the width and height ratios, by the match value.
  const float logW = std::log2(rw);
  const float logH = std::log2(rh);
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blending logarithms treats doubling and halving alike: ratios 2 and 0.5 at a match of 0.5 give
  // 1, where a plain average would give 1.25.
  return std::exp2(logW + (logH - logW) * m);
}

}  // namespace engine
