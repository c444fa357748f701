// Finds the graphics of its canvas under a screen point: drawn, pointer targets, containing the
// point, facing the screen (unless reversed ones are wanted) and let through by the raycast
// filters above them. Hits come topmost first (the last drawn). Put it on the canvas object.
// Thread rules: main thread only.
#pragma once

#include <vector>

#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Camera;
class Canvas;

class GraphicRaycaster : public UIBehaviour {
 public:
  bool ignoreReversedGraphics = true;

  Canvas* GetCanvas() const;
  // The camera of a camera canvas; null for an overlay canvas.
  const Camera* EventCamera() const;
  void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
