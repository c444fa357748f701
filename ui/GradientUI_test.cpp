// Continuous gradients: each vertex coloured by its place between the lowest and the highest
// vertex along the chosen axis, with the offset; what leaves the mesh alone.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/src/ui/UiTestScene.h"
#include "engine/ui/Gradient.h"
#include "ui/GradientUI.h"
#include "ui/UiTestMesh.h"

using namespace engine;
using Tavrel::GradientUI;
using tavrel::test::AddQuad;
using tavrel::test::LogRecorder;
using tavrel::test::UiScene;

namespace {

constexpr Color32 kGrey{9, 9, 9, 9};

class GradientUITest : public ::testing::Test {
 protected:
  // Red at 0, blue at 1, alpha from 1 down to 0.
  GradientUI* Modifier(GradientUI::Type type, float offset = 0) {
    auto* g = tavrel::test::ModifierObject(scene.canvasObject)->AddComponent<GradientUI>();
    g->GradientType = type;
    g->Offset = offset;
    g->gradient = std::make_shared<Gradient>(std::vector<GradientColorKey>{{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}},
                                             std::vector<GradientAlphaKey>{{1, 0}, {0, 1}});
    return g;
  }
  // Two quads side by side: x 0..40 and 40..80, y 0..20.
  static VertexHelper Mesh() {
    VertexHelper mesh;
    AddQuad(mesh, 0, 0, 40, 20, kGrey);
    AddQuad(mesh, 40, 0, 80, 20, kGrey);
    return mesh;
  }
  UiScene scene;
};

}  // namespace

TEST_F(GradientUITest, VerticesTakeTheGradientAtTheirPlaceAlongTheAxis) {
  struct Case {
    const char* name;
    GradientUI::Type type;
    float offset;
    // Expected colour of vertex i (upper-left, upper-right, lower-right, lower-left of each quad).
    std::vector<Color32> colors;
  };
  const Color32 top{0, 0, 255, 0}, bottom{255, 0, 0, 255}, left = bottom, mid{128, 0, 128, 128}, right = top;
  // With offset 0.25 the bottom reads the gradient at -0.25 (clamped to its start) and the top at 0.75.
  const Color32 top75{64, 0, 191, 64};
  const Case cases[] = {
      {"vertical", GradientUI::Type::Vertical, 0, {top, top, bottom, bottom, top, top, bottom, bottom}},
      {"horizontal", GradientUI::Type::Horizontal, 0, {left, mid, mid, left, mid, right, right, mid}},
      {"vertical, offset 0.25", GradientUI::Type::Vertical, 0.25f, {top75, top75, bottom, bottom, top75, top75, bottom, bottom}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VertexHelper mesh = Mesh();
    const std::vector<UIVertex> before = mesh.Vertices();
    Modifier(c.type, c.offset)->ModifyMesh(mesh);
    ASSERT_EQ(mesh.CurrentVertCount(), 8);
    EXPECT_EQ(mesh.Indices(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(mesh.Vertices()[i].color, c.colors[i]) << "vertex " << i;
      EXPECT_EQ(mesh.Vertices()[i].position, before[i].position) << "vertex " << i;
      EXPECT_EQ(mesh.Vertices()[i].uv0, before[i].uv0) << "vertex " << i;
    }
  }
}

TEST_F(GradientUITest, UnknownAxisOrNoGradientLeavesTheMeshAsBuilt) {
  LogRecorder log;
  GradientUI* unknown = Modifier(static_cast<GradientUI::Type>(2));
  GradientUI* none = Modifier(GradientUI::Type::Vertical);
  none->gradient = nullptr;
  for (GradientUI* g : {unknown, none, none}) {
    VertexHelper mesh = Mesh();
    const std::vector<UIVertex> before = mesh.Vertices();
    g->ModifyMesh(mesh);
    EXPECT_EQ(mesh.Vertices(), before);
  }
  EXPECT_EQ(log.Count(LogType::Warning, "GradientUI on \"element\" has no gradient"), 1) << "warned once, not every rebuild";
}

TEST_F(GradientUITest, AFlatElementTakesTheGradientsStart) {
  VertexHelper mesh;
  AddQuad(mesh, 0, 5, 40, 5, kGrey);  // every vertex at y = 5
  Modifier(GradientUI::Type::Vertical)->ModifyMesh(mesh);
  for (const UIVertex& v : mesh.Vertices()) EXPECT_EQ(v.color, (Color32{255, 0, 0, 255}));
}
