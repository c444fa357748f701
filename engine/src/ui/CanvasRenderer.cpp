/*
 * Holds its own copy of a mesh and combines the renderer's alpha with that of the groups above it.
 */
#include "engine/ui/CanvasRenderer.h"

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

void CanvasRenderer::SetMesh(const VertexHelper& mesh) {
  vertices_.assign(mesh.Vertices().begin(), mesh.Vertices().end());
  indices_.assign(mesh.Indices().begin(), mesh.Indices().end());
  // Raised by Clear too, so comparing numbers is enough to notice a changed mesh.
  ++meshVersion_;
}

void CanvasRenderer::Clear() {
  vertices_.clear();
  indices_.clear();
  ++meshVersion_;
}

float CanvasRenderer::GetInheritedAlpha() const {
  return color_.a * CanvasGroup::GroupAlpha(GetTransform());
}

}  // namespace engine
