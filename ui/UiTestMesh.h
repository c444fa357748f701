// Small meshes for the tests of the mesh modifiers: quads with known corners, a quick look at
// a builder's triangle stream, and an object under a test canvas to carry a modifier.
#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIVertex.h"
#include "engine/ui/VertexHelper.h"

namespace tavrel::test {

// A vertex at (x, y, z) in a colour, with uv0 = (u, v).
inline engine::UIVertex Vert(float x, float y, engine::Color32 c = {255, 255, 255, 255}, engine::Vector2 uv = {},
                             float z = 0) {
  engine::UIVertex v = engine::UIVertex::Simple();
  v.position = {x, y, z};
  v.color = c;
  v.uv0 = uv;
  return v;
}

// A quad with its corners upper-left, upper-right, lower-right, lower-left (as glyph quads
// run), uv0 from (0, 1) at the upper left to (1, 0) at the lower right.
inline void AddQuad(engine::VertexHelper& mesh, float left, float bottom, float right, float top,
                    engine::Color32 c = {255, 255, 255, 255}) {
  const engine::UIVertex quad[4] = {Vert(left, top, c, {0, 1}), Vert(right, top, c, {1, 1}),
                                    Vert(right, bottom, c, {1, 0}), Vert(left, bottom, c, {0, 0})};
  mesh.AddUIVertexQuad(quad);
}

inline std::vector<engine::UIVertex> Stream(const engine::VertexHelper& mesh) {
  std::vector<engine::UIVertex> s;
  mesh.GetUIVertexStream(s);
  return s;
}

// An active rectangle object under `parent`, to put a modifier on.
inline engine::GameObject* ModifierObject(engine::GameObject* parent, const char* name = "element") {
  engine::GameObject* go = engine::GameObject::CreateWith<engine::RectTransform>(name);
  go->GetTransform().SetParent(&parent->GetTransform(), false);
  return go;
}

}  // namespace tavrel::test
