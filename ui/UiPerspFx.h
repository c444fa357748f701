// Holds the component UiPerspectiveFx (the file name is shortened).
// A mesh modifier that gives a flat UI element a perspective look when it is tilted out of the
// screen plane: every vertex is scaled about the element's origin by (world depth of the vertex
// x perspectiveScale + 1): vertices at positive depth move outwards, at negative depth inwards.
// An image is first rebuilt as a subdivision x subdivision grid over its rectangle, centred on
// its origin, with texture coordinates 0..1 and the graphic's plain colour, so the scaling
// bends across it; a text is scaled vertex by vertex; other graphics are left as built.
// With alwaysRefresh it asks for a rebuild every frame, so the look follows the element.
// Switched off, or without a rectangle transform for an image (a warning says so once), it
// leaves the mesh as built.
// Thread rules: main thread only; ModifyMesh runs inside the UI rebuild.
#pragma once

#include <cstdint>

#include "engine/Math.h"
#include "engine/ui/IMeshModifier.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class UiPerspectiveFx : public engine::BaseMeshEffect {
 public:
  UiPerspectiveFx() { EnsureUiCopiers(); }
  int32_t subdivision = 2;
  float perspectiveScale = 1;
  bool alwaysRefresh = true;

  void ModifyMesh(engine::VertexHelper& mesh) override;
  // Rescales one point of the element's local space by its world depth.
  void CalcPerspectiveScale(engine::Vector3& point) const;

  void Update() override;

 private:
  void BuildGrid(engine::VertexHelper& mesh, engine::Vector2 size, engine::Color color) const;
  bool _warnedNoRect = false;
};

}  // namespace Tavrel
