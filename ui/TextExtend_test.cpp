// Letter spacing: the shift of each glyph quad by its column for left, centred and right
// alignment, rows of RowWordCount glyphs, the meshes left alone, and a real text rebuild.
#include <gtest/gtest.h>

#include <vector>

#include "engine/src/ui/UiTestScene.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Text.h"
#include "ui/TextExtend.h"
#include "ui/UiTestMesh.h"

using namespace engine;
using Tavrel::TextExtend;
using tavrel::test::AddQuad;
using tavrel::test::UiScene;

namespace {

// Calls ModifyMesh directly on hand-built meshes, so the expected shifts don't depend on a font;
// the last test alone goes through a real rebuild.
class TextExtendTest : public ::testing::Test {
 protected:
  // The text goes on the same object because ModifyMesh looks for it there. It needs no string:
  // its alignment is all that the modifier reads from it.
  TextExtend* Modifier(TextAnchor anchor, float spacing = 3, int rowWordCount = 20) {
    GameObject* go = tavrel::test::ModifierObject(scene.canvasObject, "label");
    go->AddComponent<Text>()->SetAlignment(anchor);
    auto* t = go->AddComponent<TextExtend>();
    t->fSpacing = spacing;
    t->RowWordCount = rowWordCount;
    return t;
  }
  // `glyphs` quads 10 wide at x = 10 i, then `extra` loose vertices at x = 1000.
  static VertexHelper Glyphs(int glyphs, int extra = 0) {
    VertexHelper mesh;
    for (int i = 0; i < glyphs; ++i) AddQuad(mesh, 10.0f * i, 0, 10.0f * i + 10, 20);
    for (int i = 0; i < extra; ++i) mesh.AddVert(tavrel::test::Vert(1000, 0));
    return mesh;
  }
  // Each vertex's x movement against the unmodified mesh; glyph quads move as one.
  static std::vector<float> Shifts(const VertexHelper& before, const VertexHelper& after) {
    std::vector<float> out;
    for (int i = 0; i < after.CurrentVertCount(); ++i) {
      // Checked here so that each test comparing shifts also shows that no vertex moved up or
      // down.
      EXPECT_EQ(after.Vertices()[i].position.y, before.Vertices()[i].position.y);
      out.push_back(after.Vertices()[i].position.x - before.Vertices()[i].position.x);
    }
    return out;
  }
  // Repeats each glyph's shift for its four corners, so {0, 3} becomes {0, 0, 0, 0, 3, 3, 3, 3},
  // the layout that Shifts returns.
  static std::vector<float> PerGlyph(std::vector<float> perGlyph) {
    std::vector<float> out;
    for (float s : perGlyph) out.insert(out.end(), 4, s);
    return out;
  }
  UiScene scene;
};

}  // namespace

// Five glyphs at spacing 3 widen by 3 * 4 = 12, so centred text moves back by 6 and right-aligned
// text by 12. With row count -1 the remainder is 0 for each glyph, which leaves the alignment
// correction alone.
TEST_F(TextExtendTest, GlyphsMoveByTheirColumnCorrectedForAlignment) {
  struct Case {
    const char* name;
    TextAnchor anchor;
    int rowWordCount;
    std::vector<float> shifts;
  };
  const Case cases[] = {
      {"left", TextAnchor::UpperLeft, 20, {0, 3, 6, 9, 12}},
      {"middle left", TextAnchor::MiddleLeft, 20, {0, 3, 6, 9, 12}},
      {"centre", TextAnchor::MiddleCenter, 20, {-6, -3, 0, 3, 6}},
      {"lower centre", TextAnchor::LowerCenter, 20, {-6, -3, 0, 3, 6}},
      {"right", TextAnchor::UpperRight, 20, {-12, -9, -6, -3, 0}},
      {"lower right", TextAnchor::LowerRight, 20, {-12, -9, -6, -3, 0}},
      {"rows of 2", TextAnchor::UpperLeft, 2, {0, 3, 0, 3, 0}},
      // The correction is over all glyphs as if they formed one row.
      {"rows of 2, centred", TextAnchor::UpperCenter, 2, {-6, -3, -6, -3, -6}},
      {"row count 0", TextAnchor::UpperLeft, 0, {0, 3, 6, 9, 12}},
      {"row count -1", TextAnchor::UpperLeft, -1, {0, 0, 0, 0, 0}},
      {"row count -1, centred", TextAnchor::MiddleCenter, -1, {-6, -6, -6, -6, -6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VertexHelper before = Glyphs(5);
    // A new mesh for each case, because ModifyMesh works in place and the shifts of earlier cases
    // would add up.
    VertexHelper mesh = Glyphs(5);
    Modifier(c.anchor, 3, c.rowWordCount)->ModifyMesh(mesh);
    EXPECT_EQ(Shifts(before, mesh), PerGlyph(c.shifts));
  }
}

// Ten vertices make two full quads, so the loop ends at vertex 7 and the two loose ones stay at x
// = 1000.
TEST_F(TextExtendTest, LooseVerticesAfterTheLastQuadStay) {
  const VertexHelper before = Glyphs(2, 2);
  VertexHelper mesh = Glyphs(2, 2);
  Modifier(TextAnchor::UpperLeft)->ModifyMesh(mesh);
  EXPECT_EQ(Shifts(before, mesh), (std::vector<float>{0, 0, 0, 0, 3, 3, 3, 3, 0, 0}));
}

TEST_F(TextExtendTest, NoSpacingTooFewVerticesOrNoTextLeaveTheMeshAlone) {
  struct Case {
    const char* name;
    TextExtend* modifier;
    VertexHelper mesh;
  };
  // Made without Modifier, which would add the text that this case has to lack.
  auto* noText = tavrel::test::ModifierObject(scene.canvasObject, "bare")->AddComponent<TextExtend>();
  Case cases[] = {
      {"spacing 0", Modifier(TextAnchor::MiddleCenter, 0), Glyphs(5)},
      {"3 vertices", Modifier(TextAnchor::MiddleCenter), Glyphs(0, 3)},
      {"no text", noText, Glyphs(5)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<UIVertex> before = c.mesh.Vertices();
    c.modifier->ModifyMesh(c.mesh);
    EXPECT_EQ(c.mesh.Vertices(), before);
  }
}

// Two texts with the same size and string differ in the modifier alone, so a difference between
// their meshes is its work.
TEST_F(TextExtendTest, SpacesTheGlyphsOfARealText) {
  Text* plain = scene.Add<Text>("plain", {0, 0}, {400, 50});
  Text* spaced = scene.Add<Text>("spaced", {0, 0}, {400, 50});
  for (Text* t : {plain, spaced}) {
    t->SetFontSize(20);
    t->SetText("AB C");
  }
  spaced->GetGameObject().AddComponent<TextExtend>()->fSpacing = 5;
  scene.Step();
  const auto& a = plain->GetCanvasRenderer().Vertices();
  const auto& b = spaced->GetCanvasRenderer().Vertices();
  // The space has a quad too and so takes up a column: "C" is glyph 3 and moves by 15, not 10.
  ASSERT_EQ(a.size(), 16u) << "four glyph quads, the space an empty one";
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // i / 4 is the glyph's index: vertices 4 to 7 belong to glyph 1 and move by 5. It equals the
    // column, as four glyphs fit in the default row of 20.
    EXPECT_FLOAT_EQ(b[i].position.x, a[i].position.x + 5.0f * static_cast<float>(i / 4)) << "vertex " << i;
    EXPECT_EQ(b[i].position.y, a[i].position.y);
    EXPECT_EQ(b[i].color, a[i].color);
  }
}
