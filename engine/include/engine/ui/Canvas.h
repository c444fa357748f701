// Canvases: the roots of interface drawing. A root canvas in a screen-space mode drives its own
// rectangle every UI rebuild: it covers the screen, in canvas units of the scale factor (from a
// canvas scaler on the same object, or else SetScaleFactor). Canvas space for screen-space
// canvases is screen pixels with the origin at the lower-left corner, y up; a camera canvas is
// laid out the same way and the camera only decides its place in the draw order (by depth).
// A world-space canvas keeps the rectangle it is given.
//
// Draw order: camera canvases (by camera depth, then sorting order) below overlay canvases (by
// sorting order), ties by creation; within a canvas, the hierarchy depth first. A nested
// canvas draws inside its parent's order unless it overrides sorting.
// Thread rules: main thread only.
#pragma once

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Transform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public UIBehaviour {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Handle<Camera> worldCamera;
  int sortingOrder = 0;
  bool overrideSorting = false;
  float planeDistance = 100.0f;

  // The scale from canvas units to screen pixels applied at the last rebuild (the root's).
  float ScaleFactor() const;
  // The scale to use when no canvas scaler is on the object.
  void SetScaleFactor(float scale) { requestedScale_ = scale; }
  float ReferencePixelsPerUnit() const;

  // No enabled canvas above this one.
  bool IsRootCanvas() const;
  // The topmost enabled canvas at or above this one.
  const Canvas* RootCanvas() const;
  // The nearest enabled canvas at or above this transform; null when there is none.
  static Canvas* Of(const Transform& t);

  // Places a root screen-space canvas over a screen of this size (the UI rebuild calls it).
  void UpdateScreenLayout(int screenWidth, int screenHeight);
  // Runs the layout and mesh rebuilds that are due now, instead of at the end of the frame.
  static void ForceUpdateCanvases();

  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;

 private:
  float requestedScale_ = 1.0f;
  float appliedScale_ = 1.0f;
};

}  // namespace engine
