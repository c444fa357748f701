// A mesh modifier that colours a graphic in bands: every quad of the mesh is cut into one band
// for each neighbouring pair of colours in the colour list, from a start edge to an end edge in
// one of four directions, and every band edge carries one colour of the list (the first on the
// start edge, the last on the end edge). With fewer than two colours, or a direction out of
// range, the graphic draws nothing.
//
// A quad is six entries of the triangle stream (corners 0, 1, 2, then 2, 3, 0); entries after
// the last whole quad are dropped. Each band is handed to the mesh builder as one quad (its
// four corners, triangles B0 B1 B2 and B2 B3 B0), so the builder's triangle stream holds six
// entries a band. The colour list is shared, not copied: changing its entries shows at the
// next rebuild.
// Thread rules: main thread only; ModifyMesh runs inside the UI rebuild (all gradients share
// one scratch list there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/IMeshModifier.h"
#include "engine/ui/UIVertex.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class GradientUI2 : public engine::BaseMeshEffect {
 public:
  GradientUI2() { EnsureUiCopiers(); }
  enum class EGradientDir : int32_t { TopToBottom = 0, BottomToTop = 1, LeftToRight = 2, RightToLeft = 3 };
  using ColorList = std::shared_ptr<std::vector<engine::Color32>>;

  EGradientDir GradientDir() const { return m_GradientDir; }
  // Both setters ask the graphic for a rebuild before the next frame is drawn.
  void SetGradientDir(EGradientDir dir);
  const ColorList& ColorArray() const { return m_ColorArray; }
  // A null list counts as an empty one.
  void SetColorArray(ColorList colors);

  void ModifyMesh(engine::VertexHelper& mesh) override;

  // Each appends the banded form of the triangle stream `input` to `output`, six entries a
  // band, with the current colours.
  void ApplyGradient_TopToBottom(const std::vector<engine::UIVertex>& input, std::vector<engine::UIVertex>& output) const;
  void ApplyGradient_BottomToTop(const std::vector<engine::UIVertex>& input, std::vector<engine::UIVertex>& output) const;
  void ApplyGradient_LeftToRight(const std::vector<engine::UIVertex>& input, std::vector<engine::UIVertex>& output) const;
  void ApplyGradient_RightToLeft(const std::vector<engine::UIVertex>& input, std::vector<engine::UIVertex>& output) const;

  // A copy of the vertex in another colour.
  static engine::UIVertex CalcVertex(const engine::UIVertex& vertex, engine::Color32 color);
  // (vertexB - vertexA) * ratio + vertexA for position, normal, tangent, uv0 and uv1; the
  // colour given; uv2 and uv3 zero.
  static engine::UIVertex CalcVertex(const engine::UIVertex& vertexA, const engine::UIVertex& vertexB, float ratio,
                                     engine::Color32 color);

 private:
  // Cuts `quads` quads, whose corners K0..K3 stand four a quad in `corners` (recoloured here),
  // into bands in direction `dir`, handing each band's corners B0..B3 to `band`.
  template <class Band>
  void ApplyBands(std::vector<engine::UIVertex>& corners, size_t quads, int dir, const Band& band) const;
  void ApplyToStream(const std::vector<engine::UIVertex>& input, std::vector<engine::UIVertex>& output, int dir) const;

  EGradientDir m_GradientDir = EGradientDir::TopToBottom;
  ColorList m_ColorArray = std::make_shared<std::vector<engine::Color32>>(
      std::vector<engine::Color32>{{0, 0, 0, 255}, {255, 255, 255, 255}});
};

}  // namespace Tavrel
