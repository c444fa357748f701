// Perspective: the depth scale at positive, zero and negative depth, an element tilted out of
// the screen plane, the image grid (corners, texture coordinates, colour), the cases that
// leave the mesh alone, and the rebuild every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/src/ui/UiTestScene.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/GraphicExtend.h"
#include "ui/UiPerspFx.h"
#include "ui/UiTestMesh.h"

using namespace engine;
using Tavrel::UiPerspectiveFx;
using tavrel::test::AddQuad;
using tavrel::test::UiScene;

namespace {

RectTransform& R(GameObject* go) { return static_cast<RectTransform&>(go->GetTransform()); }

class UiPerspectiveFxTest : public ::testing::Test {
 protected:
  // Makes one element with the wanted graphic and the effect on it. The depth goes in as the z of
  // the anchored position, and the tests count on it arriving unchanged as world z, so the
  // expected factor is depth x scale + 1.
  template <class TGraphic>
  UiPerspectiveFx* Effect(Vector2 size, float depth = 0, float scale = 1, int subdivision = 2) {
    GameObject* go = scene.Rect("element", nullptr, {0, 0}, size);
    R(go).SetAnchoredPosition3D({0, 0, depth});
    go->AddComponent<TGraphic>();
    auto* fx = go->AddComponent<UiPerspectiveFx>();
    fx->perspectiveScale = scale;
    fx->subdivision = subdivision;
    return fx;
  }
  UiScene scene;
};

}  // namespace

// Calls ModifyMesh directly on a handmade quad, with no frame run. The quad from (-10, -4) to (30,
// 8) lies off centre on purpose of the check: scaled about the element's origin by 1.5, x = -10
// goes to -15 and x = 30 to 45, which a scale about the quad's own middle would not give.
TEST_F(UiPerspectiveFxTest, TextVerticesScaleWithTheirDepth) {
  struct Case {
    const char* name;
    float depth, scale, factor;
  };
  // The last row gives -0.5 x 2 + 1 = 0, so all four vertices fall on the origin; scale 0 switches
  // the effect of depth 3 off.
  const Case cases[] = {
      {"depth 0.5", 0.5f, 1, 1.5f},
      {"depth -0.5", -0.5f, 1, 0.5f},
      {"depth 0", 0, 1, 1},
      {"scale 0", 3, 0, 1},
      {"depth -1 / scale", -0.5f, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiPerspectiveFx* fx = Effect<Text>({100, 50}, c.depth, c.scale);
    VertexHelper mesh;
    AddQuad(mesh, -10, -4, 30, 8);
    // A copy, because ModifyMesh rewrites the vertices in place.
    const std::vector<UIVertex> before = mesh.Vertices();
    fx->ModifyMesh(mesh);
    ASSERT_EQ(mesh.CurrentVertCount(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(mesh.Vertices()[i].position.x, before[i].position.x * c.factor) << "vertex " << i;
      EXPECT_FLOAT_EQ(mesh.Vertices()[i].position.y, before[i].position.y * c.factor) << "vertex " << i;
      EXPECT_EQ(mesh.Vertices()[i].uv0, before[i].uv0);
      EXPECT_EQ(mesh.Vertices()[i].color, before[i].color);
    }
    GameObject::DestroyImmediate(&fx->GetGameObject());
  }
}

// Two subdivisions of 100 x 50 make four cells of 50 x 25. Each cell brings its own four vertices,
// hence 16 and not the 9 distinct grid points; at depth 0 the factor is 1, so the plain grid
// shows.
TEST_F(UiPerspectiveFxTest, AnImageBecomesAGridOfItsRectangle) {
  Image* image = Effect<Image>({100, 50})->GetComponent<Image>();
  image->SetColor({1, 0.5f, 0, 1});
  scene.Step();
  const CanvasRenderer& r = image->GetCanvasRenderer();
  struct Corner {
    float x, y, u, v;
  };
  // Columns outer, rows inner; corners lower-left, upper-left, upper-right, lower-right.
  const Corner expected[16] = {
      {-50, -25, 0, 0}, {-50, 0, 0, 0.5f}, {0, 0, 0.5f, 0.5f}, {0, -25, 0.5f, 0},
      {-50, 0, 0, 0.5f}, {-50, 25, 0, 1}, {0, 25, 0.5f, 1}, {0, 0, 0.5f, 0.5f},
      {0, -25, 0.5f, 0}, {0, 0, 0.5f, 0.5f}, {50, 0, 1, 0.5f}, {50, -25, 1, 0},
      {0, 0, 0.5f, 0.5f}, {0, 25, 0.5f, 1}, {50, 25, 1, 1}, {50, 0, 1, 0.5f},
  };
  ASSERT_EQ(r.Vertices().size(), 16u);
  for (size_t i = 0; i < 16; ++i) {
    const UIVertex& v = r.Vertices()[i];
    EXPECT_EQ(v.position, (Vector3{expected[i].x, expected[i].y, 0})) << "vertex " << i;
    EXPECT_EQ(v.uv0, (Vector2{expected[i].u, expected[i].v})) << "vertex " << i;
    // Green 0.5 becomes 127.5 of 255 and is expected rounded up to 128.
    EXPECT_EQ(v.color, (Color32{255, 128, 0, 255})) << "vertex " << i;
    EXPECT_EQ(v.normal, Vector3{}) << "vertex " << i;
    EXPECT_EQ(v.tangent, Vector4{}) << "vertex " << i;
  }
  // Each quad is two triangles, and the second quad's indices are the first's plus 4.
  EXPECT_EQ(std::vector<uint32_t>(r.Indices().begin(), r.Indices().begin() + 12),
            (std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
}

// One cell, so just the rectangle's corners. The left edge, x = -50, turns to world z = 50, and 50
// x 0.01 + 1 = 1.5 takes it to -75; the right edge gets 0.5 and comes to 25.
TEST_F(UiPerspectiveFxTest, ATiltedImageBendsAcrossItsGrid) {
  UiPerspectiveFx* fx = Effect<Image>({100, 50}, 0, 0.01f, 1);
  fx->GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0));  // local +x goes to world -z
  scene.Step();
  const auto& verts = fx->GetComponent<Image>()->GetCanvasRenderer().Vertices();
  ASSERT_EQ(verts.size(), 4u);
  // The left edge comes to depth +0.5 (factor 1.5), the right edge to -0.5 (factor 0.5).
  const Vector3 expected[4] = {{-75, -37.5f, 0}, {-75, 37.5f, 0}, {25, 12.5f, 0}, {25, -12.5f, 0}};
  for (int i = 0; i < 4; ++i) {
    // A tolerance, since the turn by 90 degrees goes through a quaternion and leaves small float
    // errors.
    EXPECT_NEAR(verts[i].position.x, expected[i].x, 1e-3) << "vertex " << i;
    EXPECT_NEAR(verts[i].position.y, expected[i].y, 1e-3) << "vertex " << i;
  }
}

TEST_F(UiPerspectiveFxTest, NoGridCellsOrAnotherGraphicOrSwitchedOff) {
  VertexHelper mesh;
  AddQuad(mesh, -10, -4, 30, 8);
  // The mesh held a quad before the call, so a count of 0 shows that the old mesh is dropped even
  // when no grid replaces it.
  Effect<Image>({100, 50}, 0.5f, 1, 0)->ModifyMesh(mesh);
  EXPECT_EQ(mesh.CurrentVertCount(), 0) << "subdivision 0 draws nothing";

  AddQuad(mesh, -10, -4, 30, 8);
  const std::vector<UIVertex> before = mesh.Vertices();
  // Depth 0.5 would give factor 1.5 if the effect acted, so unchanged vertices prove that it did
  // not.
  Effect<Tavrel::GraphicExtend>({100, 50}, 0.5f)->ModifyMesh(mesh);
  EXPECT_EQ(mesh.Vertices(), before) << "neither an image nor a text";

  UiPerspectiveFx* off = Effect<Text>({100, 50}, 0.5f);
  off->SetEnabled(false);
  off->ModifyMesh(mesh);
  EXPECT_EQ(mesh.Vertices(), before) << "switched off";
}

TEST_F(UiPerspectiveFxTest, AlwaysRefreshRebuildsEveryFrame) {
  UiPerspectiveFx* fx = Effect<Image>({100, 50});
  scene.Step();
  const auto& verts = fx->GetComponent<Image>()->GetCanvasRenderer().Vertices();
  const uint64_t version = fx->GetComponent<Image>()->GetCanvasRenderer().MeshVersion();
  R(&fx->GetGameObject()).SetLocalPosition({0, 0, 1});  // the look follows the move
  scene.Step(3);
  // Three frames raise the version by exactly three: one rebuild a frame.
  EXPECT_EQ(fx->GetComponent<Image>()->GetCanvasRenderer().MeshVersion(), version + 3);
  EXPECT_FLOAT_EQ(verts[0].position.x, -100) << "factor 2 at depth 1";

  // With the flag off, Update no longer marks the graphic dirty, so three more frames leave the
  // version where it was.
  fx->alwaysRefresh = false;
  scene.Step(3);
  EXPECT_EQ(fx->GetComponent<Image>()->GetCanvasRenderer().MeshVersion(), version + 3);
}
