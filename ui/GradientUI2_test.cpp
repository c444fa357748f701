// Banded gradients: the band edges and their colours for each direction, the number of bands
// per colour count, interpolated versus copied vertices, dropped stream entries, the cases
// that draw nothing, and the setters' rebuilds with a shared colour list.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/src/ui/UiTestScene.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "ui/GradientUI2.h"
#include "ui/UiTestMesh.h"

using namespace engine;
using Tavrel::GradientUI2;
using Dir = Tavrel::GradientUI2::EGradientDir;
using tavrel::test::AddQuad;
using tavrel::test::Stream;
using tavrel::test::UiScene;

namespace {

// kGrey is the colour the test quads are built with, so a vertex the modifier failed to recolour
// stands out.
constexpr Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kGrey{9, 9, 9, 9};

// One expected entry of the triangle stream. ExpectStream compares x, y and colour only; z is not
// checked.
struct Expect {
  float x, y;
  Color32 color;
};

class GradientUI2Test : public ::testing::Test {
 protected:
  // Wraps the colours in a new list on each call, so modifiers from different calls share none.
  // Both values go through the public setters.
  GradientUI2* Modifier(std::vector<Color32> colors, Dir dir) {
    auto* g = tavrel::test::ModifierObject(scene.canvasObject)->AddComponent<GradientUI2>();
    g->SetColorArray(std::make_shared<std::vector<Color32>>(std::move(colors)));
    g->SetGradientDir(dir);
    return g;
  }
  // One quad from (0, 0) to (40, 20), corners upper-left first.
  static VertexHelper OneQuad() {
    VertexHelper mesh;
    AddQuad(mesh, 0, 0, 40, 20, kGrey);
    return mesh;
  }
  static void ExpectStream(const VertexHelper& mesh, const std::vector<Expect>& expected) {
    const std::vector<UIVertex> s = Stream(mesh);
    // ASSERT_EQ leaves only this helper: a wrong size stops the indexing below, but the calling
    // test goes on.
    ASSERT_EQ(s.size(), expected.size());
    for (size_t i = 0; i < s.size(); ++i) {
      EXPECT_FLOAT_EQ(s[i].position.x, expected[i].x) << "vertex " << i;
      EXPECT_FLOAT_EQ(s[i].position.y, expected[i].y) << "vertex " << i;
      EXPECT_EQ(s[i].color, expected[i].color) << "vertex " << i;
    }
  }
  UiScene scene;
};

}  // namespace

TEST_F(GradientUI2Test, ThreeColoursMakeTwoBandsInEachDirection) {
  const Color32 R = kRed, G = kGreen, B = kBlue;
  struct Case {
    Dir dir;
    std::vector<Expect> out;
  };
  // Three colours make two bands, so the inner edge lies at ratio 1/2: y = 10 on the 20 high quad,
  // or x = 20 on the 40 wide one. Each row is one band in the entry order B0 B1 B2 B2 B3 B0.
  // Corners keep the quad's order in every direction, so BottomToTop's first band, the lower one,
  // begins with its inner edge at (0, 10).
  const Case cases[] = {
      {Dir::TopToBottom,
       {{0, 20, R}, {40, 20, R}, {40, 10, G}, {40, 10, G}, {0, 10, G}, {0, 20, R},
        {0, 10, G}, {40, 10, G}, {40, 0, B}, {40, 0, B}, {0, 0, B}, {0, 10, G}}},
      {Dir::BottomToTop,
       {{0, 10, G}, {40, 10, G}, {40, 0, R}, {40, 0, R}, {0, 0, R}, {0, 10, G},
        {0, 20, B}, {40, 20, B}, {40, 10, G}, {40, 10, G}, {0, 10, G}, {0, 20, B}}},
      {Dir::LeftToRight,
       {{0, 20, R}, {20, 20, G}, {20, 0, G}, {20, 0, G}, {0, 0, R}, {0, 20, R},
        {20, 20, G}, {40, 20, B}, {40, 0, B}, {40, 0, B}, {20, 0, G}, {20, 20, G}}},
      {Dir::RightToLeft,
       {{20, 20, G}, {40, 20, R}, {40, 0, R}, {40, 0, R}, {20, 0, G}, {20, 20, G},
        {0, 20, B}, {20, 20, G}, {20, 0, G}, {20, 0, G}, {0, 0, B}, {0, 20, B}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.dir));
    // A fresh quad for each direction, because ModifyMesh rewrites the mesh it is given.
    VertexHelper mesh = OneQuad();
    Modifier({R, G, B}, c.dir)->ModifyMesh(mesh);
    ExpectStream(mesh, c.out);
  }
}

TEST_F(GradientUI2Test, TwoColoursCopyTheCornersAndFourPutInnerEdgesAtThirds) {
  VertexHelper two = OneQuad();
  Modifier({kRed, kBlue}, Dir::TopToBottom)->ModifyMesh(two);
  ExpectStream(two, {{0, 20, kRed}, {40, 20, kRed}, {40, 0, kBlue}, {40, 0, kBlue}, {0, 0, kBlue}, {0, 20, kRed}});

  VertexHelper four = OneQuad();
  Modifier({kRed, kGreen, kBlue, kGrey}, Dir::TopToBottom)->ModifyMesh(four);
  // Three bands put the inner edges at ratios 2/3 and 1/3 from the end edge (y = 0) towards the
  // start edge (y = 20), about 13.33 and 6.67.
  const float upper = 20 * (2.0f / 3.0f), lower = 20 * (1.0f / 3.0f);
  ExpectStream(four, {{0, 20, kRed}, {40, 20, kRed}, {40, upper, kGreen}, {40, upper, kGreen}, {0, upper, kGreen}, {0, 20, kRed},
                      {0, upper, kGreen}, {40, upper, kGreen}, {40, lower, kBlue}, {40, lower, kBlue}, {0, lower, kBlue}, {0, upper, kGreen},
                      {0, lower, kBlue}, {40, lower, kBlue}, {40, 0, kGrey}, {40, 0, kGrey}, {0, 0, kGrey}, {0, lower, kBlue}});
}

TEST_F(GradientUI2Test, InterpolatedVerticesBlendTheirFieldsAndDropUv2AndUv3) {
  VertexHelper mesh;
  UIVertex quad[4];
  const float ys[4] = {20, 20, 0, 0}, xs[4] = {0, 40, 40, 0};
  for (int i = 0; i < 4; ++i) {
    quad[i] = tavrel::test::Vert(xs[i], ys[i], kGrey, {xs[i] / 40, ys[i] / 20});
    // uv1.x and tangent.x carry the corner's y, so a vertex halfway down must show 10 in both if
    // the fields are really blended.
    quad[i].uv1 = {ys[i], 1};
    quad[i].uv2 = {7, 7};
    quad[i].uv3 = {8, 8};
    quad[i].tangent = {ys[i], 0, 0, 1};
  }
  mesh.AddUIVertexQuad(quad);
  Modifier({kRed, kGreen, kBlue}, Dir::TopToBottom)->ModifyMesh(mesh);
  const std::vector<UIVertex> s = Stream(mesh);
  ASSERT_EQ(s.size(), 12u);
  // The outer band edges point at the quad's own corners, with only the colour changed, so uv2 and
  // uv3 survive here.
  const UIVertex& corner = s[0];  // the upper-left corner, copied
  EXPECT_EQ(corner.uv2, (Vector2{7, 7}));
  EXPECT_EQ(corner.uv3, (Vector2{8, 8}));
  // Entry 2 is B2 of the first band, made by CalcVertex from the lower-right and upper-right
  // corners at ratio 0.5: y = (20 - 0) * 0.5 + 0 = 10.
  const UIVertex& mid = s[2];  // halfway down the right side
  EXPECT_EQ(mid.position, (Vector3{40, 10, 0}));
  EXPECT_EQ(mid.uv0, (Vector2{1, 0.5f}));
  EXPECT_EQ(mid.uv1, (Vector2{10, 1}));
  EXPECT_EQ(mid.tangent, (Vector4{10, 0, 0, 1}));
  EXPECT_EQ(mid.normal, (Vector3{0, 0, -1}));
  EXPECT_EQ(mid.uv2, (Vector2{0, 0}));
  EXPECT_EQ(mid.uv3, (Vector2{0, 0}));
}

TEST_F(GradientUI2Test, EveryWholeQuadIsBandedAndTheRestOfTheStreamDropped) {
  VertexHelper mesh;
  AddQuad(mesh, 0, 0, 40, 20, kGrey);
  AddQuad(mesh, 100, 0, 140, 20, kGrey);
  mesh.AddVert(tavrel::test::Vert(0, 0));
  mesh.AddVert(tavrel::test::Vert(1, 0));
  mesh.AddVert(tavrel::test::Vert(0, 1));
  // 15 is not a multiple of 6, so IsQuadLayout refuses the mesh and even two colours go through
  // ApplyBands. 15 / 6 gives 2 quads; the last three entries are never collected.
  mesh.AddTriangle(8, 9, 10);  // a stream of 15: two quads and a lone triangle
  Modifier({kRed, kBlue}, Dir::LeftToRight)->ModifyMesh(mesh);
  ExpectStream(mesh, {{0, 20, kRed}, {40, 20, kBlue}, {40, 0, kBlue}, {40, 0, kBlue}, {0, 0, kRed}, {0, 20, kRed},
                      {100, 20, kRed}, {140, 20, kBlue}, {140, 0, kBlue}, {140, 0, kBlue}, {100, 0, kRed}, {100, 20, kRed}});
}

TEST_F(GradientUI2Test, PlainQuadsAndAnyTriangleStreamGiveTheSameBands) {
  // Texts and images build plain quads, which two colours recolour where they lie; a mesh
  // stored as a bare triangle stream goes through the band builder. Both draw the same.
  for (Dir dir : {Dir::TopToBottom, Dir::BottomToTop, Dir::LeftToRight, Dir::RightToLeft}) {
    SCOPED_TRACE(static_cast<int>(dir));
    VertexHelper quads;
    AddQuad(quads, 0, 0, 40, 20, kGrey);
    // The second quad differs in place and size, so corners taken from the wrong quad would show.
    AddQuad(quads, 50, 5, 60, 30, kGrey);
    VertexHelper stream;
    // The stream is copied before either ModifyMesh call; taken later, it would start from a mesh
    // that is already recoloured.
    stream.AddUIVertexTriangleStream(Stream(quads));
    GradientUI2* g = Modifier({kRed, kBlue}, dir);
    g->ModifyMesh(quads);
    g->ModifyMesh(stream);
    // Compared as triangle streams, since the two meshes may store their vertices differently and
    // still draw the same.
    EXPECT_EQ(Stream(quads), Stream(stream));
    EXPECT_EQ(quads.CurrentVertCount(), 8) << "one quad a band";
  }
}

TEST_F(GradientUI2Test, BandsOfAStreamGoToTheGivenList) {
  // Eight entries: one quad, and two left over that are dropped.
  VertexHelper mesh = OneQuad();
  std::vector<UIVertex> input = Stream(mesh);
  input.push_back(input[0]);
  input.push_back(input[1]);
  std::vector<UIVertex> out(1);  // appended to, not replaced
  // The modifier is set to TopToBottom on purpose: the named method passes its own direction and
  // ignores the stored one.
  Modifier({kRed, kGreen, kBlue}, Dir::TopToBottom)->ApplyGradient_BottomToTop(input, out);
  // One entry was there before, and two bands add six each: 1 + 2 * 6 = 13.
  ASSERT_EQ(out.size(), 13u);
  const Expect expected[12] = {{0, 10, kGreen}, {40, 10, kGreen}, {40, 0, kRed}, {40, 0, kRed}, {0, 0, kRed}, {0, 10, kGreen},
                               {0, 20, kBlue}, {40, 20, kBlue}, {40, 10, kGreen}, {40, 10, kGreen}, {0, 10, kGreen}, {0, 20, kBlue}};
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(out[i + 1].position, (Vector3{expected[i].x, expected[i].y, 0})) << "entry " << i;
    EXPECT_EQ(out[i + 1].color, expected[i].color) << "entry " << i;
  }
}

// ModifyMesh clears the mesh before ApplyBands looks at the colour count and the direction, so its
// early return leaves an empty mesh rather than the original one.
TEST_F(GradientUI2Test, TooFewColoursOrAnUnknownDirectionDrawNothing) {
  struct Case {
    const char* name;
    std::shared_ptr<std::vector<Color32>> colors;
    Dir dir;
  };
  // Direction 7 comes with two valid colours, so only the range check can stop it; that check must
  // come before kEdges is indexed.
  const Case cases[] = {
      {"one colour", std::make_shared<std::vector<Color32>>(std::vector<Color32>{kRed}), Dir::TopToBottom},
      {"no colours", std::make_shared<std::vector<Color32>>(), Dir::TopToBottom},
      {"no list", nullptr, Dir::TopToBottom},
      {"direction 7", std::make_shared<std::vector<Color32>>(std::vector<Color32>{kRed, kBlue}), static_cast<Dir>(7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* g = Modifier({}, c.dir);
    // Set again here because Modifier always makes a list, while the "no list" case needs a null
    // pointer.
    g->SetColorArray(c.colors);
    VertexHelper mesh = OneQuad();
    g->ModifyMesh(mesh);
    EXPECT_EQ(mesh.CurrentVertCount(), 0);
    EXPECT_EQ(mesh.CurrentIndexCount(), 0);
  }
}

// The IsActive test comes before the mesh is cleared, so a disabled modifier keeps the quad,
// unlike the cases that draw nothing.
TEST_F(GradientUI2Test, SwitchedOffItLeavesTheMeshAsBuilt) {
  auto* g = Modifier({kRed, kBlue}, Dir::TopToBottom);
  g->SetEnabled(false);
  VertexHelper mesh = OneQuad();
  g->ModifyMesh(mesh);
  ExpectStream(mesh, {{0, 20, kGrey}, {40, 20, kGrey}, {40, 0, kGrey}, {40, 0, kGrey}, {0, 0, kGrey}, {0, 20, kGrey}});
}

TEST_F(GradientUI2Test, SettersRebuildTheGraphicAndTheColourListIsShared) {
  Image* image = scene.Add<Image>("image", {0, 0}, {40, 20});
  auto* g = image->GetGameObject().AddComponent<GradientUI2>();
  // Reads what the last rebuild handed over, so a scene step is needed after a setter before the
  // change shows. at() throws on an index past the vertices.
  auto drawn = [image] {  // the triangle stream the renderer was handed
    const CanvasRenderer& r = image->GetCanvasRenderer();
    std::vector<UIVertex> s;
    for (uint32_t i : r.Indices()) s.push_back(r.Vertices().at(i));
    return s;
  };
  scene.Step();
  ASSERT_EQ(drawn().size(), 6u) << "the default black-to-white list makes one band";
  EXPECT_EQ(drawn()[0].color, (Color32{0, 0, 0, 255}));

  // The test keeps its own pointer to the list so that it can change an entry later without
  // calling SetColorArray.
  auto colors = std::make_shared<std::vector<Color32>>(std::vector<Color32>{kRed, kGreen, kBlue});
  g->SetColorArray(colors);
  scene.Step();
  ASSERT_EQ(drawn().size(), 12u);
  EXPECT_EQ(drawn()[0].color, kRed);

  (*colors)[0] = kGrey;  // the component sees the caller's list, not a copy
  // Editing an entry does not ask for a rebuild by itself; this setter marks the graphic dirty,
  // and the rebuild then reads the changed colour too.
  g->SetGradientDir(Dir::BottomToTop);
  scene.Step();
  ASSERT_EQ(drawn().size(), 12u);
  // The image's corners start at its lower left, so bottom-to-top starts on its right edge.
  EXPECT_EQ(drawn()[2].color, kGrey);
  // Entry 2 is the quad's third corner, here the upper right: half of 40 by 20 from the centre.
  // BottomToTop starts on the edge between corners 3 and 2, so it takes the first colour.
  EXPECT_EQ(drawn()[2].position, (Vector3{20, 10, 0}));
}
