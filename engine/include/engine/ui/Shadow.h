// Mesh effects that draw a graphic's mesh again, offset and in one colour, under the mesh:
// Shadow once (at the effect distance), Outline four times (at the distance in each diagonal
// direction). With useGraphicAlpha the copies' alpha follows each vertex's own alpha.
// Thread rules: main thread only.
#pragma once

#include <vector>

#include "engine/Math.h"
#include "engine/ui/IMeshModifier.h"
#include "engine/ui/UIVertex.h"

namespace engine {

class Shadow : public BaseMeshEffect {
 public:
  Color EffectColor() const { return effectColor_; }
  void SetEffectColor(Color c);
  Vector2 EffectDistance() const { return effectDistance_; }
  void SetEffectDistance(Vector2 d);  // each component clamped to -600..600
  bool UseGraphicAlpha() const { return useGraphicAlpha_; }
  void SetUseGraphicAlpha(bool on);

  void ModifyMesh(VertexHelper& mesh) override;

 protected:
  // Appends a copy of vertices [start, end) and turns the originals into the offset copy, so
  // the copy draws first and the originals on top.
  void ApplyShadow(std::vector<UIVertex>& verts, size_t start, size_t end, float x, float y) const;
  std::vector<UIVertex> stream_;

 private:
  Color effectColor_{0, 0, 0, 0.5f};
  Vector2 effectDistance_{1, -1};
  bool useGraphicAlpha_ = true;
};

class Outline : public Shadow {
 public:
  void ModifyMesh(VertexHelper& mesh) override;
};

}  // namespace engine
