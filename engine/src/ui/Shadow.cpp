/*
 * Adds drop shadows and outlines by duplicating a graphic's triangles with an offset and a
 * replacement colour. ModifyMesh pulls the mesh into a vertex stream, ApplyShadow rewrites a range
 * of it, and the result replaces the mesh. The setters mark the graphic dirty only on a real
 * change.
 */
#include "engine/ui/Shadow.h"

#include <algorithm>

#include "engine/ui/VertexHelper.h"

namespace engine {

namespace {
constexpr float kMaxDistance = 600.0f;
}

void Shadow::SetEffectColor(Color c) {
  if (c == effectColor_) return;
  effectColor_ = c;
  SetGraphicDirty();
}

void Shadow::SetEffectDistance(Vector2 d) {
  // Clamping precedes the comparison, so asking for 700 when 600 is already stored changes
  // nothing.
  d = {std::clamp(d.x, -kMaxDistance, kMaxDistance), std::clamp(d.y, -kMaxDistance, kMaxDistance)};
  if (d == effectDistance_) return;
  effectDistance_ = d;
  SetGraphicDirty();
}

void Shadow::SetUseGraphicAlpha(bool on) {
  if (on == useGraphicAlpha_) return;
  useGraphicAlpha_ = on;
  SetGraphicDirty();
}

// Appends the originals of [start, end) and overwrites their old slots with the shifted copies, so
// the shadow precedes the originals and is drawn beneath them. Six vertices become twelve: shadow
// in 0 to 5, originals in 6 to 11.
void Shadow::ApplyShadow(std::vector<UIVertex>& verts, size_t start, size_t end, float x, float y) const {
  const Color32 color = Color32::From(effectColor_);
  verts.reserve(verts.size() + (end - start));
  for (size_t i = start; i < end; ++i) {
    const UIVertex original = verts[i];
    verts.push_back(original);
    UIVertex v = original;
    v.position.x += x;
    v.position.y += y;
    v.color = color;
    // Effect alpha 128 over vertex alpha 200 gives 25600 / 255 = 100.
    if (useGraphicAlpha_) v.color.a = static_cast<uint8_t>(color.a * original.color.a / 255);
    verts[i] = v;
  }
}

void Shadow::ModifyMesh(VertexHelper& mesh) {
  if (!IsActive()) return;
  mesh.GetUIVertexStream(stream_);
  ApplyShadow(stream_, 0, stream_.size(), effectDistance_.x, effectDistance_.y);
  mesh.Clear();
  mesh.AddUIVertexTriangleStream(stream_);
}

void Outline::ModifyMesh(VertexHelper& mesh) {
  if (!IsActive()) return;
  mesh.GetUIVertexStream(stream_);
  const Vector2 d = EffectDistance();
  const float offsets[4][2] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
  size_t start = 0;
  for (const auto& o : offsets) {
    const size_t end = stream_.size();
    ApplyShadow(stream_, start, end, o[0], o[1]);
    // The next pass starts where this one put the originals, leaving finished copies alone. Six
    // vertices grow to 30, with the originals last.
    start = end;
  }
  mesh.Clear();
  mesh.AddUIVertexTriangleStream(stream_);
}

}  // namespace engine
