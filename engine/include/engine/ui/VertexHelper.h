// The mesh builder: the vertices and triangles a graphic builds its mesh into, and what mesh
// modifiers read and rewrite. A quad added here is four vertices and the triangles
// (0, 1, 2) and (2, 3, 0). The triangle stream is the same mesh as a flat list of vertices,
// three per triangle, in drawing order.
// Thread rules: a plain value; the toolkit uses it on the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/UIVertex.h"

namespace engine {

class VertexHelper {
 public:
  int CurrentVertCount() const { return static_cast<int>(vertices_.size()); }
  int CurrentIndexCount() const { return static_cast<int>(indices_.size()); }

  // Reads vertex i into `vertex`; an index out of range leaves it as it was and returns false.
  bool PopulateUIVertex(UIVertex& vertex, int i) const {
    if (i < 0 || i >= CurrentVertCount()) return false;
    vertex = vertices_[static_cast<size_t>(i)];
    return true;
  }
  // Overwrites vertex i; an index out of range is ignored and returns false.
  bool SetUIVertex(const UIVertex& vertex, int i) {
    if (i < 0 || i >= CurrentVertCount()) return false;
    vertices_[static_cast<size_t>(i)] = vertex;
    return true;
  }

  // Empties the mesh (the storage is kept for the next build).
  void Clear();

  // Adds one vertex; its triangles come with AddTriangle.
  void AddVert(const UIVertex& vertex) { vertices_.push_back(vertex); }
  void AddVert(Vector3 position, Color32 color, Vector2 uv0);
  // A triangle over three vertices already added; indices out of range are refused.
  bool AddTriangle(int a, int b, int c);
  // Four vertices and the triangles (0, 1, 2) and (2, 3, 0) over them.
  void AddUIVertexQuad(const UIVertex (&quad)[4]);
  // A rectangle at z 0 in one colour, as a quad with the corners min, (min.x, max.y), max,
  // (max.x, min.y) and the texture coordinates at the same corners of uvMin..uvMax.
  void AddQuad(Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin, Vector2 uvMax);

  // Replaces `stream` with the triangle stream of the mesh: three vertices a triangle.
  void GetUIVertexStream(std::vector<UIVertex>& stream) const;
  // Appends a triangle stream: every three vertices form one triangle of their own.
  // Entries after the last whole triangle are dropped.
  void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);

  const std::vector<UIVertex>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }

 private:
  std::vector<UIVertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace engine
