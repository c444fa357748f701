// A rectangle mask: graphics on its object and below it that are maskable are clipped to its
// rectangle (less its padding), those wholly outside are not drawn, and the pointer hits them
// only inside it.
// Thread rules: main thread only.
#pragma once

#include "engine/Math.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class RectMask2D : public UIBehaviour, public ICanvasRaycastFilter {
 public:
  Vector4 padding;  // left, bottom, right, top, in local units

  // The clipping rectangle in canvas (world) space.
  Rect CanvasRect() const;
  bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const override;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
