// The draw record of one graphic: the mesh its last rebuild produced (local-space vertices
// and triangles), its texture, its render colour, and what the canvas traversal found for it
// (clip rectangle, culled, draw depth). A drawing backend reads these records in draw order
// (UISystem::CollectDrawList) and needs nothing else of the graphic.
//
// The render colour multiplies the vertex colours; its alpha is the render alpha that fades
// and canvas groups work on. The graphic's own colour is baked into its vertices.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Texture.h"
#include "engine/ui/UIVertex.h"

namespace engine {

class VertexHelper;

class CanvasRenderer : public Component {
 public:
  // Takes a copy of the builder's mesh.
  void SetMesh(const VertexHelper& mesh);
  void Clear();
  const std::vector<UIVertex>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }
  // Counts the meshes set, so a backend can tell a new one from the one it has.
  uint64_t MeshVersion() const { return meshVersion_; }

  // The texture to draw with; null draws plain white.
  void SetTexture(std::shared_ptr<const Texture> texture) { texture_ = std::move(texture); }
  const std::shared_ptr<const Texture>& GetTexture() const { return texture_; }

  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  float GetAlpha() const { return color_.a; }
  void SetAlpha(float a) { color_.a = a; }
  // The render alpha times the alphas of the canvas groups above (a group that ignores its
  // parent groups ends the chain).
  float GetInheritedAlpha() const;

  // Set by the canvas traversal: the clipping rectangle in canvas (world) space, if any.
  bool HasRectClipping() const { return hasClip_; }
  Rect ClipRect() const { return clip_; }
  void EnableRectClipping(Rect r) {
    hasClip_ = true;
    clip_ = r;
  }
  void DisableRectClipping() { hasClip_ = false; }
  // Culled renderers (wholly outside their clip rectangle) are not drawn.
  bool cull = false;
  // Draw position within its canvas from the last traversal; -1 when it was not drawn.
  int absoluteDepth = -1;

 private:
  std::vector<UIVertex> vertices_;
  std::vector<uint32_t> indices_;
  uint64_t meshVersion_ = 0;
  std::shared_ptr<const Texture> texture_;
  Color color_ = Color::White();
  bool hasClip_ = false;
  Rect clip_;
};

}  // namespace engine
