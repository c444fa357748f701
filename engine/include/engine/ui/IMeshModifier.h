// Mesh modifiers: components beside a graphic that rewrite its mesh each time the graphic
// rebuilds it. The graphic calls every modifier on its object, in component order, with the
// mesh builder that holds what the graphic (and the modifiers before) built; a modifier that
// is not active returns without touching it. BaseMeshEffect is the usual base: it asks the
// graphic for a rebuild whenever the effect is switched on or off.
// Thread rules: main thread only; ModifyMesh runs inside the UI rebuild.
#pragma once

#include "engine/ui/UIBehaviour.h"

namespace engine {

class VertexHelper;
class Graphic;

class IMeshModifier {
 public:
  virtual ~IMeshModifier() = default;
  virtual void ModifyMesh(VertexHelper& mesh) = 0;
};

class BaseMeshEffect : public UIBehaviour, public IMeshModifier {
 public:
  // The graphic on the same object; null when there is none.
  Graphic* GetGraphic() const;
  void OnEnable() override;
  void OnDisable() override;
  // Asks the graphic to rebuild its mesh before the next frame is drawn.
  void SetGraphicDirty() const;
};

}  // namespace engine
