/*
 * Bends a UI mesh by depth. Update marks the graphic dirty, and ModifyMesh then takes one of two
 * paths by the graphic's type: an image's mesh is thrown away and rebuilt by BuildGrid, a text's
 * vertices are rewritten in place. Both send each position through CalcPerspectiveScale, which
 * reads the transform as it is at that moment.
 */
#include "ui/UiPerspFx.h"

#include "engine/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VertexHelper.h"

namespace Tavrel {

using engine::UIVertex;
using engine::Vector2;
using engine::Vector3;

void UiPerspectiveFx::CalcPerspectiveScale(Vector3& point) const {
  const Vector3 world = GetTransform().TransformPoint(point);
  // Depth 0 gives factor 1; with perspectiveScale 0.01, depth 50 gives 1.5. The factor is not
  // clamped and reaches 0 at depth -1 / perspectiveScale, where the point falls on the origin.
  const float factor = world.z * perspectiveScale + 1.0f;
  point = point * factor;
}

void UiPerspectiveFx::Update() {
  if (alwaysRefresh) SetGraphicDirty();
}

void UiPerspectiveFx::ModifyMesh(engine::VertexHelper& mesh) {
  if (!IsActive()) return;
  engine::Graphic* graphic = GetGraphic();
  if (dynamic_cast<engine::Image*>(graphic)) {
    const auto* rect = dynamic_cast<const engine::RectTransform*>(&GetTransform());
    if (!rect) {
      if (!_warnedNoRect)
        engine::Debug::LogWarning("UiPerspectiveFx on \"" + ObjectName() +
                                  "\" has no rectangle transform; the image is left as built");
      _warnedNoRect = true;
      return;
    }
    // Cleared only now, so the return above keeps the built mesh. BuildGrid appends, and without
    // this the old quads would stay in the mesh beside the grid.
    mesh.Clear();
    BuildGrid(mesh, rect->SizeDelta(), graphic->GetColor());
  } else if (dynamic_cast<engine::Text*>(graphic)) {
    UIVertex v;
    for (int i = 0; i < mesh.CurrentVertCount(); ++i) {
      mesh.PopulateUIVertex(v, i);
      CalcPerspectiveScale(v.position);
      mesh.SetUIVertex(v, i);
    }
  }
}

void UiPerspectiveFx::BuildGrid(engine::VertexHelper& mesh, Vector2 size, engine::Color color) const {
  const int n = subdivision;
  const Vector2 origin = size * -0.5f;
  // The caller has already cleared the mesh, so no cells means an empty mesh; the return also
  // comes before the divisions by n.
  if (n <= 0) return;
  const Vector2 cell{size.x / static_cast<float>(n), size.y / static_cast<float>(n)};
  const float step = 1.0f / static_cast<float>(n);
  const engine::Color32 c = engine::Color32::From(color);
  for (int a = 0; a < n; ++a) {
    for (int r = 0; r < n; ++r) {
      // Neighbouring cells get a shared edge from the same expression, so their separate vertices
      // coincide and leave no gap.
      const float x0 = origin.x + cell.x * static_cast<float>(a), x1 = origin.x + cell.x * static_cast<float>(a + 1);
      const float y0 = origin.y + cell.y * static_cast<float>(r), y1 = origin.y + cell.y * static_cast<float>(r + 1);
      const float u0 = step * static_cast<float>(a), u1 = step * static_cast<float>(a + 1);
      const float v0 = step * static_cast<float>(r), v1 = step * static_cast<float>(r + 1);
      const Vector3 corners[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
      const Vector2 uvs[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
      UIVertex quad[4];
      for (int k = 0; k < 4; ++k) {
        Vector3 p = corners[k];
        CalcPerspectiveScale(p);
        quad[k].position = p;
        quad[k].color = c;
        quad[k].uv0 = uvs[k];
      }
      mesh.AddUIVertexQuad(quad);
    }
  }
}

}  // namespace Tavrel
