// Image and raw image meshes: simple, sliced and filled images, aspect keeping, texture
// coordinates of sprites and raw images.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Shadow.h"

using namespace engine;
using tavrel::test::UiScene;

namespace {

// Gives the x of each vertex in mesh order, four to a quad for images without effects, so index 4
// * n is the lower left corner of quad n.
std::vector<float> Xs(CanvasRenderer& r) {
  std::vector<float> xs;
  for (const UIVertex& v : r.Vertices()) xs.push_back(v.position.x);
  return xs;
}

}  // namespace

TEST(ImageTest, SpriteUvCoversItsPartOfTheTexture) {
  UiScene scene;
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = std::make_shared<Texture>(200, 100);
  // In pixels of the 200 x 100 texture: x runs from 50 to 150, which is 0.25 to 0.75, and y from
  // 25 to 75, also 0.25 to 0.75.
  sprite->rect = {50, 25, 100, 50};
  auto* image = scene.Add<Image>("img", {0, 0}, {100, 100});
  image->SetSprite(sprite);
  scene.Step();
  // A reference to the renderer's own list, so after the next step it shows the rebuilt mesh.
  const auto& v = image->GetCanvasRenderer().Vertices();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].uv0, (Vector2{0.25f, 0.25f}));  // lower left
  EXPECT_EQ(v[2].uv0, (Vector2{0.75f, 0.75f}));  // upper right

  // Keeping the aspect: a 2:1 sprite in a square is 100 x 50, centred by the pivot.
  image->SetPreserveAspect(true);
  scene.Step();
  EXPECT_EQ(v[0].position, (Vector3{-50, -25, 0}));
  EXPECT_EQ(v[2].position, (Vector3{50, 25, 0}));
}

TEST(ImageTest, SlicedKeepsBordersAndStretchesTheMiddle) {
  UiScene scene;
  auto* image = scene.Add<Image>("img", {0, 0}, {200, 100});
  image->SetSprite(Sprite::Create(std::make_shared<Texture>(40, 40), {10, 10, 10, 10}));
  image->SetType(Image::Type::Sliced);
  scene.Step();
  CanvasRenderer& r = image->GetCanvasRenderer();
  // Neighbouring parts do not share vertices: nine quads of four each.
  EXPECT_EQ(r.Vertices().size(), 9u * 4);
  // Columns of the first row of parts: left border, middle, right border.
  const std::vector<float> xs = Xs(r);
  // Each column holds three quads, so the columns start at vertices 0, 12 and 24; two further on
  // is the upper right corner of the same quad. The borders stay 10 wide while the middle
  // stretches to 180.
  EXPECT_EQ((std::vector<float>{xs[0], xs[2], xs[12], xs[14], xs[24], xs[26]}), (std::vector<float>{-100, -90, -90, 90, 90, 100}));
  // 10 border pixels of a 40 pixel texture.
  EXPECT_FLOAT_EQ(r.Vertices()[2].uv0.x, 0.25f) << "the border part samples the sprite's border";

  image->SetFillCenter(false);
  scene.Step();
  // Only the centre quad is left out; the edges and corners remain.
  EXPECT_EQ(r.Vertices().size(), 8u * 4);

  // A rectangle narrower than both borders shares the width between them.
  static_cast<RectTransform&>(image->GetTransform()).SetSizeDelta({10, 100});
  scene.Step();
  const std::vector<float> narrow = Xs(r);
  // Two borders of 10 in a width of 10 shrink to 5 each, so the left one ends at -5 + 5 = 0.
  EXPECT_FLOAT_EQ(narrow[2], 0.0f);
}

TEST(ImageTest, FilledShowsTheFillAmountFromItsOrigin) {
  UiScene scene;
  auto* image = scene.Add<Image>("img", {0, 0}, {200, 100});
  image->SetType(Image::Type::Filled);
  struct Case {
    Image::FillMethod method;
    int origin;
    float amount;
    Vector3 lowerLeft, upperRight;
  } cases[] = {
      {Image::FillMethod::Horizontal, 0, 0.25f, {-100, -50, 0}, {-50, 50, 0}},
      {Image::FillMethod::Horizontal, 1, 0.25f, {50, -50, 0}, {100, 50, 0}},
      {Image::FillMethod::Vertical, 0, 0.5f, {-100, -50, 0}, {100, 0, 0}},
      {Image::FillMethod::Vertical, 1, 0.5f, {-100, 0, 0}, {100, 50, 0}},
  };
  // One image serves all cases, so each sets method, origin and amount and nothing carries over
  // from the case before. A quarter of 200 is 50 units, counted from the left at origin 0 and from
  // the right at origin 1.
  for (const Case& c : cases) {
    image->SetFillMethod(c.method);
    image->SetFillOrigin(c.origin);
    image->SetFillAmount(c.amount);
    scene.Step();
    const auto& v = image->GetCanvasRenderer().Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].position, c.lowerLeft);
    EXPECT_EQ(v[2].position, c.upperRight);
  }
  // The amount is clamped to 0, and the empty build has to replace the quad left by the last case.
  image->SetFillAmount(-1);
  scene.Step();
  EXPECT_TRUE(image->GetCanvasRenderer().Vertices().empty()) << "nothing filled, nothing drawn";
}

TEST(ImageTest, NativeSizeAndRawImageUvRect) {
  UiScene scene;
  auto* image = scene.Add<Image>("img", {0, 0}, {10, 10});
  image->SetSprite(Sprite::Create(std::make_shared<Texture>(64, 48)));
  image->SetNativeSize();
  // Read without a step, because SetNativeSize changes the rectangle directly.
  EXPECT_EQ(static_cast<RectTransform&>(image->GetTransform()).GetRect().width, 64);

  auto texture = std::make_shared<Texture>(128, 64);
  auto* raw = scene.Add<RawImage>("raw", {0, 0}, {10, 10});
  raw->SetTexture(texture);
  raw->SetUvRect({0.5f, 0, 0.5f, 1});
  // The native size counts only the part shown: half of 128 pixels is 64.
  raw->SetNativeSize();
  scene.Step();
  EXPECT_EQ(static_cast<RectTransform&>(raw->GetTransform()).GetRect().width, 64);
  EXPECT_EQ(raw->GetCanvasRenderer().GetTexture().get(), texture.get());
  EXPECT_EQ(raw->GetCanvasRenderer().Vertices()[0].uv0, (Vector2{0.5f, 0}));
  // The far corner is the start plus the size of the rectangle: 0.5 + 0.5 = 1.
  EXPECT_EQ(raw->GetCanvasRenderer().Vertices()[2].uv0, (Vector2{1, 1}));
}

TEST(ShadowTest, ShadowAndOutlineDrawOffsetCopiesUnderTheMesh) {
  UiScene scene;
  auto* image = scene.Add<Image>("img", {0, 0}, {10, 10});
  image->SetColor({1, 1, 1, 0.5f});
  auto* shadow = image->GetGameObject().AddComponent<Shadow>();
  scene.Step();
  std::vector<UIVertex> stream;
  const auto& r = image->GetCanvasRenderer();
  ASSERT_EQ(r.Indices().size(), 12u) << "the copy and the image";
  // The copy is moved by (1, -1), the effect's distance when none is set.
  EXPECT_EQ(r.Vertices()[0].position, (Vector3{-5 + 1, -5 - 1, 0}));
  // 0.5 * 0.5 * 255 is 63.75, which rounds to 64.
  EXPECT_EQ(r.Vertices()[0].color, (Color32{0, 0, 0, 64})) << "half of the image's own half alpha";
  // The effect leaves six vertices to a quad, one for each triangle corner, so the original starts
  // at index 6 and not 4.
  EXPECT_EQ(r.Vertices()[6].position, (Vector3{-5, -5, 0})) << "the image itself comes last, on top";

  // With the shadow still on, its copies would add to the outline's and the count below would not
  // hold.
  shadow->SetEnabled(false);
  auto* outline = image->GetGameObject().AddComponent<Outline>();
  outline->SetEffectDistance({2, 3});
  // Without the image's alpha the outline keeps its own 0.5, so the last check expects 128 where
  // the shadow had 64.
  outline->SetUseGraphicAlpha(false);
  scene.Step();
  ASSERT_EQ(r.Vertices().size(), 30u) << "four copies and the image";
  const float xs[] = {r.Vertices()[0].position.x, r.Vertices()[6].position.x, r.Vertices()[12].position.x, r.Vertices()[18].position.x};
  // Copies start at every sixth vertex: the first two lie 2 to the right of -5, the other two 2 to
  // the left.
  EXPECT_EQ((std::vector<float>(std::begin(xs), std::end(xs))), (std::vector<float>{-3, -3, -7, -7}));
  EXPECT_EQ(r.Vertices()[6].position.y, -5 - 3);
  EXPECT_EQ(r.Vertices()[0].color.a, 128);
}
