#include "ui/GradientUI2.h"

#include "engine/ui/VertexHelper.h"

namespace Tavrel {

using engine::Color32;
using engine::UIVertex;

namespace {

// Stream offsets of a quad's corners K0..K3 (entries 3 and 5 repeat K2 and K0).
constexpr int kCornerEntry[4] = {0, 1, 2, 4};
// Per direction: the start edge (s0, s1) and the end corners reached from s0 and from s1.
constexpr int kEdges[4][4] = {{0, 1, 3, 2}, {3, 2, 0, 1}, {0, 3, 1, 2}, {1, 2, 0, 3}};

float Lerp(float a, float b, float ratio) { return (b - a) * ratio + a; }

// The quads' corners of one pass. One list for every gradient (main thread only): a list per
// component would be cold on a canvas of many texts, fetched from memory at every rebuild.
std::vector<UIVertex>& CornerScratch() {
  static std::vector<UIVertex> corners;
  return corners;
}

// Corners K0..K3 of the first `quads` quads of a stream whose entry i is entry(i).
template <class Entry>
void CollectCorners(size_t quads, const Entry& entry, std::vector<UIVertex>& corners) {
  corners.clear();
  corners.reserve(quads * 4);
  for (size_t q = 0; q < quads; ++q)
    for (int k : kCornerEntry) corners.push_back(entry(q * 6 + static_cast<size_t>(k)));
}

// Whether the mesh is whole quads of four vertices each, with triangles (0, 1, 2) and
// (2, 3, 0) over them, as texts and images build it.
bool IsQuadLayout(const engine::VertexHelper& mesh) {
  const std::vector<uint32_t>& idx = mesh.Indices();
  if (idx.size() % 6 != 0 || static_cast<size_t>(mesh.CurrentVertCount()) != idx.size() / 6 * 4) return false;
  for (size_t i = 0, v = 0; i < idx.size(); i += 6, v += 4) {
    if (idx[i] != v || idx[i + 1] != v + 1 || idx[i + 2] != v + 2 || idx[i + 3] != v + 2 || idx[i + 4] != v + 3 ||
        idx[i + 5] != v)
      return false;
  }
  return true;
}

}  // namespace

void GradientUI2::SetGradientDir(EGradientDir dir) {
  m_GradientDir = dir;
  SetGraphicDirty();
}

void GradientUI2::SetColorArray(ColorList colors) {
  m_ColorArray = std::move(colors);
  SetGraphicDirty();
}

void GradientUI2::ModifyMesh(engine::VertexHelper& mesh) {
  if (!IsActive()) return;
  const int dir = static_cast<int>(m_GradientDir);
  if (m_ColorArray && m_ColorArray->size() == 2 && dir >= 0 && dir <= 3 && IsQuadLayout(mesh)) {
    // One band a quad over a mesh of plain quads is the mesh itself recoloured: the start
    // corners in the first colour, the end corners in the second.
    const Color32 first = (*m_ColorArray)[0], last = (*m_ColorArray)[1];
    const int s0 = kEdges[dir][0], s1 = kEdges[dir][1];
    UIVertex v;
    for (int i = 0; i < mesh.CurrentVertCount(); ++i) {
      mesh.PopulateUIVertex(v, i);
      v.color = (i % 4 == s0 || i % 4 == s1) ? first : last;
      mesh.SetUIVertex(v, i);
    }
    return;
  }
  const std::vector<UIVertex>& vertices = mesh.Vertices();
  const std::vector<uint32_t>& indices = mesh.Indices();
  const size_t quads = indices.size() / 6;
  std::vector<UIVertex>& corners = CornerScratch();
  CollectCorners(quads, [&](size_t i) -> const UIVertex& { return vertices[indices[i]]; }, corners);
  mesh.Clear();
  ApplyBands(corners, quads, dir, [&mesh](const UIVertex* const (&b)[4]) {
    const int v = mesh.CurrentVertCount();
    for (const UIVertex* corner : b) mesh.AddVert(*corner);
    mesh.AddTriangle(v, v + 1, v + 2);
    mesh.AddTriangle(v + 2, v + 3, v);
  });
  corners.clear();
}

void GradientUI2::ApplyGradient_TopToBottom(const std::vector<UIVertex>& input, std::vector<UIVertex>& output) const {
  ApplyToStream(input, output, static_cast<int>(EGradientDir::TopToBottom));
}
void GradientUI2::ApplyGradient_BottomToTop(const std::vector<UIVertex>& input, std::vector<UIVertex>& output) const {
  ApplyToStream(input, output, static_cast<int>(EGradientDir::BottomToTop));
}
void GradientUI2::ApplyGradient_LeftToRight(const std::vector<UIVertex>& input, std::vector<UIVertex>& output) const {
  ApplyToStream(input, output, static_cast<int>(EGradientDir::LeftToRight));
}
void GradientUI2::ApplyGradient_RightToLeft(const std::vector<UIVertex>& input, std::vector<UIVertex>& output) const {
  ApplyToStream(input, output, static_cast<int>(EGradientDir::RightToLeft));
}

void GradientUI2::ApplyToStream(const std::vector<UIVertex>& input, std::vector<UIVertex>& output, int dir) const {
  const size_t quads = input.size() / 6;
  std::vector<UIVertex>& corners = CornerScratch();
  CollectCorners(quads, [&](size_t i) -> const UIVertex& { return input[i]; }, corners);
  ApplyBands(corners, quads, dir, [&output](const UIVertex* const (&b)[4]) {
    for (int i : {0, 1, 2, 2, 3, 0}) output.push_back(*b[i]);
  });
  corners.clear();
}

template <class Band>
void GradientUI2::ApplyBands(std::vector<UIVertex>& corners, size_t quads, int dir, const Band& band) const {
  const std::vector<Color32> none;
  const std::vector<Color32>& colors = m_ColorArray ? *m_ColorArray : none;
  const size_t count = colors.size();
  if (quads == 0 || count < 2 || dir < 0 || dir > 3) return;
  const int bands = static_cast<int>(count) - 1;
  const int s[2] = {kEdges[dir][0], kEdges[dir][1]}, e[2] = {kEdges[dir][2], kEdges[dir][3]};
  // Which side (0 from s0, 1 from s1) and which end (near 0, far 1) band corner Bi stands for.
  int side[4] = {}, far[4] = {};
  side[s[1]] = side[e[1]] = 1;
  far[e[0]] = far[e[1]] = 1;

  UIVertex inner[2][2];  // [side][band parity]: interpolated edges between the outer two
  for (size_t q = 0; q < quads; ++q) {
    UIVertex* k = &corners[q * 4];
    // The outer edges are the quad's own corners: the start edge in the first colour, the
    // end edge in the last.
    for (int i = 0; i < 2; ++i) {
      k[s[i]].color = colors[0];
      k[e[i]].color = colors[count - 1];
    }
    const UIVertex* edge[2][2] = {{&k[s[0]], nullptr}, {&k[s[1]], nullptr}};  // [side][near/far]
    for (int b = 0; b < bands; ++b) {
      if (b < bands - 1) {
        const float t = static_cast<float>(bands - 1 - b) / static_cast<float>(bands);
        for (int i = 0; i < 2; ++i) {
          inner[i][b & 1] = CalcVertex(k[e[i]], k[s[i]], t, colors[static_cast<size_t>(b) + 1]);
          edge[i][1] = &inner[i][b & 1];
        }
      } else {
        edge[0][1] = &k[e[0]];
        edge[1][1] = &k[e[1]];
      }
      const UIVertex* const corner[4] = {edge[side[0]][far[0]], edge[side[1]][far[1]], edge[side[2]][far[2]],
                                         edge[side[3]][far[3]]};
      band(corner);
      edge[0][0] = edge[0][1];
      edge[1][0] = edge[1][1];
    }
  }
}

UIVertex GradientUI2::CalcVertex(const UIVertex& vertex, Color32 color) {
  UIVertex v = vertex;
  v.color = color;
  return v;
}

UIVertex GradientUI2::CalcVertex(const UIVertex& a, const UIVertex& b, float ratio, Color32 color) {
  UIVertex v;
  v.position = {Lerp(a.position.x, b.position.x, ratio), Lerp(a.position.y, b.position.y, ratio),
                Lerp(a.position.z, b.position.z, ratio)};
  v.normal = {Lerp(a.normal.x, b.normal.x, ratio), Lerp(a.normal.y, b.normal.y, ratio), Lerp(a.normal.z, b.normal.z, ratio)};
  v.tangent = {Lerp(a.tangent.x, b.tangent.x, ratio), Lerp(a.tangent.y, b.tangent.y, ratio),
               Lerp(a.tangent.z, b.tangent.z, ratio), Lerp(a.tangent.w, b.tangent.w, ratio)};
  v.uv0 = {Lerp(a.uv0.x, b.uv0.x, ratio), Lerp(a.uv0.y, b.uv0.y, ratio)};
  v.uv1 = {Lerp(a.uv1.x, b.uv1.x, ratio), Lerp(a.uv1.y, b.uv1.y, ratio)};
  v.color = color;
  v.uv2 = {0, 0};
  v.uv3 = {0, 0};
  return v;
}

}  // namespace Tavrel
