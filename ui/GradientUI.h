// A mesh modifier that recolours a graphic with a colour gradient along one axis of the
// element: each vertex gets the gradient's colour at its relative position between the lowest
// and the highest vertex (left and right for Horizontal), less Offset. The shape, texture
// coordinates and triangles stay; the graphic's own colour is replaced, not multiplied.
// Without a gradient the mesh is left as built (and a warning says so once).
// Thread rules: main thread only; ModifyMesh runs inside the UI rebuild.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/Gradient.h"
#include "engine/ui/IMeshModifier.h"
#include "engine/ui/UIVertex.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class GradientUI : public engine::BaseMeshEffect {
 public:
  GradientUI() { EnsureUiCopiers(); }
  enum class Type : int32_t { Vertical = 0, Horizontal = 1 };

  Type GradientType = Type::Vertical;
  float Offset = 0;
  std::shared_ptr<engine::Gradient> gradient;

  void ModifyMesh(engine::VertexHelper& mesh) override;

 private:
  std::vector<engine::UIVertex> vertexList;
  bool _warnedNoGradient = false;
};

}  // namespace Tavrel
