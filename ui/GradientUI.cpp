/*
 * Finds the extent of the mesh along one axis from its triangle stream, then recolours the mesh's
 * vertices by their relative position in that extent.
 */
#include "ui/GradientUI.h"

#include "engine/Log.h"
#include "engine/ui/VertexHelper.h"

namespace Tavrel {

void GradientUI::ModifyMesh(engine::VertexHelper& mesh) {
  if (!IsActive() || mesh.CurrentVertCount() == 0) return;
  if (!gradient) {
    if (!_warnedNoGradient)
      engine::Debug::LogWarning("GradientUI on \"" + ObjectName() + "\" has no gradient; the mesh is left as built");
    _warnedNoGradient = true;
    return;
  }
  vertexList.clear();
  mesh.GetUIVertexStream(vertexList);
  // Vertices without triangles give an empty stream, and the seed for min and max below needs an
  // entry.
  if (vertexList.empty()) return;
  const bool vertical = GradientType == Type::Vertical;
  if (!vertical && GradientType != Type::Horizontal) return;
  auto axis = [vertical](const engine::UIVertex& v) { return vertical ? v.position.y : v.position.x; };

  float min = axis(vertexList[0]), max = min;
  for (size_t i = vertexList.size() - 1; i >= 1; --i) {
    const float v = axis(vertexList[i]);
    if (v > max) {
      max = v;
    } else if (v < min) {
      min = v;
    }
  }
  // A flat element gives no number here; the gradient then reads its start.
  const float inv = 1.0f / (max - min);
  engine::UIVertex v;
  for (int j = 0; j < mesh.CurrentVertCount(); ++j) {
    mesh.PopulateUIVertex(v, j);
    // With vertices from 0 to 40 and an Offset of 0.25, one at 30 reads the gradient at 0.75 -
    // 0.25 = 0.5.
    const float t = inv * (axis(v) - min) - Offset;
    v.color = engine::Color32::From(gradient->Evaluate(t));
    mesh.SetUIVertex(v, j);
  }
}

}  // namespace Tavrel
