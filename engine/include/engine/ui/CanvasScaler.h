// How a canvas scales with the screen. The canvas on the same object takes its scale factor
// from here at every UI rebuild, so changes apply before the next frame is drawn.
//   ConstantPixelSize: `scaleFactor` as it is.
//   ScaleWithScreenSize: from the reference resolution. With MatchWidthOrHeight, a logarithmic
//     blend of the width and height ratios: match 0 follows the width, 1 the height. Expand
//     takes the smaller ratio (the whole reference area stays visible), Shrink the larger.
//   ConstantPhysicalSize: the screen's density over the density of the physical unit.
// Thread rules: main thread only.
#pragma once

#include "engine/Math.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
enum class PhysicalUnit { Centimeters, Millimeters, Inches, Points, Picas };

class CanvasScaler : public UIBehaviour {
 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1920, 1080};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.0f;
  float scaleFactor = 1.0f;  // ConstantPixelSize
  PhysicalUnit physicalUnit = PhysicalUnit::Points;
  float fallbackScreenDPI = 96.0f;
  float defaultSpriteDPI = 96.0f;
  float referencePixelsPerUnit = 100.0f;

  float MatchWidthOrHeight() const { return matchWidthOrHeight; }
  void SetMatchWidthOrHeight(float match) { matchWidthOrHeight = match; }
  // The scale from canvas units to screen pixels for a screen of this size.
  float ScaleFactor(float screenWidth, float screenHeight) const;
};

}  // namespace engine
