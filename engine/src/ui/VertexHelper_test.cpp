// The mesh builder and the 8-bit colour conversion.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/VertexHelper.h"

using namespace engine;

namespace {

UIVertex At(float x, float y) {
  UIVertex v = UIVertex::Simple();
  v.position = {x, y, 0};
  return v;
}

// Reduces a stream to its x values, so the order of vertices can be compared as plain numbers.
std::vector<float> Xs(const std::vector<UIVertex>& stream) {
  std::vector<float> out;
  for (const UIVertex& v : stream) out.push_back(v.position.x);
  return out;
}

}  // namespace

// Each corner's x is its place in the quad, so the x values show the index order. The second quad
// must refer to its own vertices, 4 to 7, and still read like the first.
TEST(VertexHelperTest, QuadBecomesTwoTrianglesInTheStream) {
  VertexHelper vh;
  const UIVertex quad[4] = {At(0, 0), At(1, 0), At(2, 0), At(3, 0)};
  vh.AddUIVertexQuad(quad);
  vh.AddUIVertexQuad(quad);
  EXPECT_EQ(vh.CurrentVertCount(), 8);
  EXPECT_EQ(vh.CurrentIndexCount(), 12);
  std::vector<UIVertex> stream{At(9, 9)};  // replaced, not appended to
  vh.GetUIVertexStream(stream);
  EXPECT_EQ(Xs(stream), (std::vector<float>{0, 1, 2, 2, 3, 0, 0, 1, 2, 2, 3, 0}));
}

TEST(VertexHelperTest, TriangleStreamAppendsWholeTrianglesOnly) {
  VertexHelper vh;
  // A vertex already present moves the stream's indices up by one; if they began at 0, the output
  // would start with -1.
  vh.AddVert(At(-1, 0));
  std::vector<UIVertex> stream;
  for (int i = 0; i < 8; ++i) stream.push_back(At(static_cast<float>(i), 0));
  vh.AddUIVertexTriangleStream(stream);
  // Six of the eight form two triangles; the first vertex has no triangle of its own.
  EXPECT_EQ(vh.CurrentVertCount(), 7);
  std::vector<UIVertex> out;
  vh.GetUIVertexStream(out);
  EXPECT_EQ(Xs(out), (std::vector<float>{0, 1, 2, 3, 4, 5}));
}

// PopulateUIVertex fills the caller's own vertex, so the change to x reaches the mesh only through
// SetUIVertex.
TEST(VertexHelperTest, ReadWriteAndClear) {
  VertexHelper vh;
  vh.AddVert(At(1, 2));
  UIVertex v;
  ASSERT_TRUE(vh.PopulateUIVertex(v, 0));
  v.position.x = 5;
  ASSERT_TRUE(vh.SetUIVertex(v, 0));
  UIVertex back;
  vh.PopulateUIVertex(back, 0);
  EXPECT_EQ(back.position, (Vector3{5, 2, 0}));

  // The mesh holds one vertex, so 1 is the first index out of range. The value 7 shows that a
  // refused read leaves the caller's vertex as it was.
  UIVertex untouched = At(7, 7);
  EXPECT_FALSE(vh.PopulateUIVertex(untouched, 1));
  EXPECT_FALSE(vh.PopulateUIVertex(untouched, -1));
  EXPECT_EQ(untouched.position.x, 7);
  EXPECT_FALSE(vh.SetUIVertex(untouched, 1));
  EXPECT_FALSE(vh.AddTriangle(0, 0, 1)) << "an index past the vertices is refused";
  // Two of the three indices were valid, so a count of 0 shows that none was stored before the
  // refusal.
  EXPECT_EQ(vh.CurrentIndexCount(), 0);

  vh.Clear();
  EXPECT_EQ(vh.CurrentVertCount(), 0);
  EXPECT_EQ(vh.CurrentIndexCount(), 0);
}

TEST(Color32Test, ChannelsClampScaleAndRoundHalfToEven) {
  struct Case {
    float in;
    uint8_t out;
  } cases[] = {
      {-0.5f, 0}, {0.0f, 0}, {1.0f, 255}, {2.0f, 255},
      {0.5f / 255.0f, 0},   // 0.5 rounds to even 0
      {1.5f / 255.0f, 2},   // 1.5 rounds to even 2
      {2.5f / 255.0f, 2},   // 2.5 rounds to even 2
      {0.3f, 76},           // 76.5 rounds to even 76
      {0.5f, 128},          // 127.5 rounds to even 128
      {0.2f, 51},
  };
  // The input is printed because all cases fail on this same line.
  for (const Case& c : cases) EXPECT_EQ(Color32::Channel(c.in), c.out) << c.in;
  EXPECT_EQ(Color32::From({1, 0, 0.5f, 0.2f}), (Color32{255, 0, 128, 51}));
}
