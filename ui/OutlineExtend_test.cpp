// The outline that starts invisible: its four copies built in a transparent colour, and the
// graphic's render colour faded to white without touching its alpha.
#include <gtest/gtest.h>

#include "engine/src/ui/UiTestScene.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "ui/OutlineExtend.h"

using namespace engine;
using Tavrel::OutlineExtend;
using tavrel::test::UiScene;

TEST(OutlineExtendTest, BuildsItsCopiesInvisibleAndFadesTheRenderColourToWhite) {
  UiScene scene;
  Image* image = scene.Add<Image>("image", {0, 0}, {20, 10});
  image->SetColor({1, 0, 0, 1});
  // Grey at 0.5 leaves room for the fade to be measured, and an alpha of 0.4 would give away a
  // fade that touched it.
  image->GetCanvasRenderer().SetColor({0.5f, 0.5f, 0.5f, 0.4f});
  auto* outline = image->GetGameObject().AddComponent<OutlineExtend>();
  outline->SetEffectDistance({2, 3});
  scene.harness.StepFrames(1, 0.05);

  const auto& v = image->GetCanvasRenderer().Vertices();
  ASSERT_EQ(v.size(), 30u) << "four copies of the quad's six stream vertices, then the quad";
  const Vector2 offsets[4] = {{2, 3}, {2, -3}, {-2, 3}, {-2, -3}};
  // The 20 x 10 image centred on its origin, as two triangles that share two corners.
  const Vector3 corners[6] = {{-10, -5, 0}, {-10, 5, 0}, {10, 5, 0}, {10, 5, 0}, {10, -5, 0}, {-10, -5, 0}};
  for (int copy = 0; copy < 5; ++copy) {
    for (int k = 0; k < 6; ++k) {
      const UIVertex& got = v[static_cast<size_t>(copy * 6 + k)];
      // Copies 0 to 3 are the shifted outline; number 4 is the image's own quad, unshifted, in its
      // own colour and last in the stream.
      const Vector3 at = copy < 4 ? corners[k] + Vector3{offsets[copy].x, offsets[copy].y, 0} : corners[k];
      EXPECT_EQ(got.position, at) << "copy " << copy << " vertex " << k;
      EXPECT_EQ(got.color, copy < 4 ? Color32(0, 0, 0, 0) : Color32(255, 0, 0, 255)) << "copy " << copy << " vertex " << k;
    }
  }
  EXPECT_EQ(outline->EffectColor(), Color::Clear());

  // 0.05 s is half of the 0.1 s fade, so red is halfway from 0.5 to 1: 0.75.
  const Color halfway = image->GetCanvasRenderer().GetColor();
  EXPECT_NEAR(halfway.r, 0.75f, 1e-5);
  EXPECT_NEAR(halfway.a, 0.4f, 1e-6) << "the alpha is left alone";
  // Brings the total to 0.15 s, past the fade's end, so the colour must rest at exactly white.
  scene.harness.StepFrames(2, 0.05);
  EXPECT_EQ(image->GetCanvasRenderer().GetColor(), (Color{1, 1, 1, 0.4f}));
}
