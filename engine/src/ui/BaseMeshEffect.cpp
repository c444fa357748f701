/*
 * Marks the vertices of the graphic on the same object dirty whenever a mesh effect is enabled or
 * disabled.
 */
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IMeshModifier.h"

namespace engine {

Graphic* BaseMeshEffect::GetGraphic() const { return GetComponent<Graphic>(); }

void BaseMeshEffect::SetGraphicDirty() const {
  if (Graphic* g = GetGraphic()) g->SetVerticesDirty();
}

void BaseMeshEffect::OnEnable() { SetGraphicDirty(); }
void BaseMeshEffect::OnDisable() { SetGraphicDirty(); }

}  // namespace engine
