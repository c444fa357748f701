/*
 * Builds a triangle mesh from a vertex list and an index list, three indices to a triangle. Quads
 * share four vertices between two triangles, while a stream is the flat form with one vertex per
 * index. A quad read out as a stream and added back therefore has six vertices instead of four.
 */
#include "engine/ui/VertexHelper.h"

namespace engine {

void VertexHelper::Clear() {
  vertices_.clear();
  indices_.clear();
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0) {
  UIVertex v = UIVertex::Simple();
  v.position = position;
  v.color = color;
  v.uv0 = uv0;
  vertices_.push_back(v);
}

bool VertexHelper::AddTriangle(int a, int b, int c) {
  const int n = CurrentVertCount();
  // All three are checked before any is stored, so a refusal leaves no partial triangle, and
  // vertices must be added before the triangles that use them.
  if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return false;
  indices_.push_back(static_cast<uint32_t>(a));
  indices_.push_back(static_cast<uint32_t>(b));
  indices_.push_back(static_cast<uint32_t>(c));
  return true;
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
  const auto start = static_cast<uint32_t>(vertices_.size());
  for (const UIVertex& v : quad) vertices_.push_back(v);
  // The corners must follow the outline, as both triangles share the diagonal from 0 to 2. With
  // four vertices already present this adds 4, 5, 6, 6, 7, 4.
  indices_.insert(indices_.end(), {start, start + 1, start + 2, start + 2, start + 3, start});
}

void VertexHelper::AddQuad(Vector2 posMin, Vector2 posMax, Color32 color, Vector2 uvMin, Vector2 uvMax) {
  const int start = CurrentVertCount();
  // The corners run clockwise when y points up.
  AddVert({posMin.x, posMin.y, 0}, color, {uvMin.x, uvMin.y});
  AddVert({posMin.x, posMax.y, 0}, color, {uvMin.x, uvMax.y});
  AddVert({posMax.x, posMax.y, 0}, color, {uvMax.x, uvMax.y});
  AddVert({posMax.x, posMin.y, 0}, color, {uvMax.x, uvMin.y});
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
  stream.clear();
  stream.reserve(indices_.size());
  for (uint32_t i : indices_) stream.push_back(vertices_[i]);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
  // Leftover vertices are dropped, since they would shift the grouping of whatever is added next:
  // 8 become 6.
  const size_t whole = stream.size() - stream.size() % 3;
  // Taken before the insert, so the new indices start at the first appended vertex.
  auto next = static_cast<uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(whole));
  indices_.reserve(indices_.size() + whole);
  for (size_t i = 0; i < whole; ++i) indices_.push_back(next++);
}

}  // namespace engine
