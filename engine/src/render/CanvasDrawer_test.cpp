// The shared drawing function, seen through the offscreen renderer: where meshes land, their
// colours and blending, texture orientation, glyph atlases, clipping, and the texture cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "../ui/UiTestScene.h"
#include "PixelTest.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

using namespace engine;
using tavrel::test::PixelNear;
using tavrel::test::UiScene;

namespace {

// The clear colour as these tests expect it: opaque black, seen wherever nothing was drawn.
constexpr Color32 kBlack{0, 0, 0, 255};

// Makes a w by h texture of one colour. The copy takes four bytes starting at c.r, so it relies on
// Color32 holding r, g, b and a next to each other in that order.
std::shared_ptr<Texture> Solid(int w, int h, Color32 c) {
  auto t = std::make_shared<Texture>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::copy_n(&c.r, 4, t->Row(y) + x * 4);
  // The pixels are written straight into the rows, so the change has to be announced afterwards;
  // the drawer uploads by version.
  t->MarkChanged();
  return t;
}

}  // namespace

// Positions are centres, with y pointing up. Red at (-16, -8) and 32x16 in size spans canvas x -32
// to 0 and y -16 to 0, which is columns 0 to 31 and rows 16 to 31. Veil spans columns 16 to 47 of
// the same rows, so it lies half on Red and half on the bare background.
TEST(CanvasDrawerTest, MeshesLandWhereTheCanvasPutsThemAndBlendByAlpha) {
  UiScene scene(64, 32);  // canvas units are pixels; the origin is the screen's centre
  scene.Add<Image>("Red", {-16, -8}, {32, 16})->SetColor({1, 0, 0, 1});       // lower-left quarter
  scene.Add<Image>("Veil", {0, -8}, {32, 16})->SetColor({1, 1, 1, 0.5f});     // half over it
  GameObject* group = scene.Rect("Group", nullptr, {16, 8}, {32, 16});      // upper-right quarter
  // The group has no graphic of its own; its alpha reaches the screen through the Green child
  // alone.
  group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  scene.Add<Image>("Green", {0, 0}, {32, 16}, group)->SetColor({0, 1, 0, 1});
  scene.Step();

  OffscreenRenderer offscreen;
  const RgbaImage& image = offscreen.Render(&scene.System(), 64, 32);
  ASSERT_EQ(image.width, 64);
  ASSERT_EQ(image.height, 32);
  // Rows count from the top: the canvas's lower half is rows 16 to 31.
  EXPECT_TRUE(PixelNear(image, 8, 24, {255, 0, 0, 255}));
  // Each channel is 0.5 * 255 plus half of what lies below: red 127.5 + 127.5 = 255, green and
  // blue 127.5 + 0, about 128. The picture's own alpha stays at 255.
  EXPECT_TRUE(PixelNear(image, 24, 24, {255, 128, 128, 255})) << "half white over red";
  EXPECT_TRUE(PixelNear(image, 40, 24, {128, 128, 128, 255})) << "half white over the clear colour";
  EXPECT_TRUE(PixelNear(image, 56, 24, kBlack));
  // Green's alpha 1 times the group's 0.5 gives 0.5, so 255 comes out near 128 over black.
  EXPECT_TRUE(PixelNear(image, 48, 8, {0, 128, 0, 255})) << "the group's alpha";
  EXPECT_TRUE(PixelNear(image, 8, 8, kBlack));
  // One item for each of the three images; the group adds none.
  EXPECT_EQ(offscreen.Drawer()->GetStats().items, 3u);
}

// The 2x2 picture is stretched over 32x32 pixels, so each texel covers a 16x16 block. The checked
// pixels (8 or 24 in either direction) lie about the middle of those blocks, away from the borders
// between colours. A picture drawn upside down would show blue at (8, 8) instead of red.
TEST(CanvasDrawerTest, TexturesKeepTheirTopRowOnTopAndAlphaTexturesTintWhite) {
  UiScene scene(64, 32);
  auto picture = std::make_shared<Texture>(2, 2);
  const uint8_t rows[2][8] = {{255, 0, 0, 255, 0, 255, 0, 255}, {0, 0, 255, 255, 255, 255, 255, 255}};
  std::copy_n(rows[0], 8, picture->Row(0));  // red, green
  std::copy_n(rows[1], 8, picture->Row(1));  // blue, white
  picture->MarkChanged();
  scene.Add<RawImage>("Picture", {-16, 0}, {32, 32})->SetTexture(picture);

  auto mask = std::make_shared<Texture>(2, 1, TextureFormat::Alpha8);
  // Alpha8 holds one byte a texel, so two bytes fill the 2x1 texture: the left texel opaque, the
  // right one transparent.
  mask->MutablePixels() = {255, 0};
  mask->MarkChanged();
  auto* tinted = scene.Add<RawImage>("Tinted", {16, 0}, {32, 32});
  tinted->SetTexture(mask);
  tinted->SetColor({1, 1, 0, 1});
  scene.Step();

  OffscreenRenderer offscreen;
  const RgbaImage& image = offscreen.Render(&scene.System(), 64, 32);
  EXPECT_TRUE(PixelNear(image, 8, 8, {255, 0, 0, 255}));
  EXPECT_TRUE(PixelNear(image, 24, 8, {0, 255, 0, 255}));
  EXPECT_TRUE(PixelNear(image, 8, 24, {0, 0, 255, 255}));
  EXPECT_TRUE(PixelNear(image, 24, 24, {255, 255, 255, 255}));
  // The texture gives only alpha, its colour counting as white, so the opaque texel shows the tint
  // (1, 1, 0) itself. Column 40 is in the left half of the rectangle, which spans columns 32 to
  // 63.
  EXPECT_TRUE(PixelNear(image, 40, 16, {255, 255, 0, 255})) << "opaque part of the alpha texture, in the tint";
  EXPECT_TRUE(PixelNear(image, 56, 16, kBlack)) << "transparent part";
}

// The 64x64 box is centred on a 128x64 screen and so covers columns 32 to 95. The test looks at
// the middle row only, where the glyph should give one bright stroke on either side and a dark gap
// between them.
TEST(CanvasDrawerTest, TextDrawsItsGlyphShapesFromTheAtlas) {
  UiScene scene(128, 64);
  auto* text = scene.Add<Text>("Label", {0, 0}, {64, 64});
  text->SetText("口");  // a hollow square: strokes left and right of the centre, nothing in it
  text->SetFontSize(48);
  text->SetAlignment(TextAnchor::MiddleCenter);
  scene.Step();
  ASSERT_NE(text->GetCanvasRenderer().GetTexture(), nullptr) << "the text draws from its font's atlas";

  OffscreenRenderer offscreen;
  const RgbaImage& image = offscreen.Render(&scene.System(), 128, 64);
  const int row = 32;
  // Both scans run towards the centre and keep the last bright column they meet, so each ends with
  // the stroke pixel nearest to the centre. The value -1 means no stroke was found.
  int leftStroke = -1, rightStroke = -1;
  for (int x = 0; x < 64; ++x)
    if (image.At(x, row)[0] > 200) leftStroke = x;
  for (int x = 127; x > 64; --x)
    if (image.At(x, row)[0] > 200) rightStroke = x;
  EXPECT_GE(leftStroke, 32) << "a stroke left of the centre, inside the text's box";
  EXPECT_LE(rightStroke, 96) << "a stroke right of the centre, inside the text's box";
  // A missing right stroke leaves -1, which passes the upper limit above; this check is the one
  // that catches it.
  EXPECT_GT(rightStroke, 64);
  EXPECT_TRUE(PixelNear(image, 64, row, kBlack, 8)) << "the square's inside is empty";
  // Columns 20 and 110 lie a little outside the box and 0 and 127 at the screen's edges, so both
  // near and far spills would show.
  for (int y = 0; y < 64; ++y)
    for (int x : {0, 20, 110, 127}) ASSERT_TRUE(PixelNear(image, x, y, kBlack)) << "nothing outside the text's box";
}

// View covers columns 0 to 31. Wide is placed relative to View, whose centre is at -16, so its
// offset of 16 puts it at the screen's centre and its 64 units span the whole width; only the mask
// can keep it out of the right half.
TEST(CanvasDrawerTest, RectMasksClipTheirGraphicsAndTheNextGraphicIsNotClipped) {
  UiScene scene(64, 32);
  GameObject* view = scene.Rect("View", nullptr, {-16, 0}, {32, 32});  // the left half
  view->AddComponent<RectMask2D>();
  scene.Add<Image>("Wide", {16, 0}, {64, 32}, view)->SetColor({0, 0, 1, 1});  // the whole screen
  // Free is no child of View and comes after it. It covers columns 52 to 59, outside the mask's
  // rectangle, so a clip left on from Wide would hide it.
  scene.Add<Image>("Free", {24, 0}, {8, 8})->SetColor({0, 1, 0, 1});
  scene.Step();

  OffscreenRenderer offscreen;
  const RgbaImage& image = offscreen.Render(&scene.System(), 64, 32);
  EXPECT_TRUE(PixelNear(image, 1, 16, {0, 0, 255, 255}));
  EXPECT_TRUE(PixelNear(image, 31, 16, {0, 0, 255, 255}));
  EXPECT_TRUE(PixelNear(image, 32, 16, kBlack)) << "clipped at the mask's edge";
  EXPECT_TRUE(PixelNear(image, 56, 16, {0, 255, 0, 255})) << "an unmasked graphic after a masked one draws in full";
}

// Follows one shared texture through its life in the drawer's cache, reading the counts after each
// change. Creations count device textures made and uploads count pixel transfers, so the two can
// move separately.
TEST(CanvasDrawerTest, UploadsATextureOncePerVersionAndReleasesItWithItsLastUser) {
  UiScene scene(16, 16);
  std::shared_ptr<Texture> texture = Solid(1, 1, {255, 0, 0, 255});
  auto* a = scene.Add<RawImage>("A", {-4, 0}, {8, 16});
  auto* b = scene.Add<RawImage>("B", {4, 0}, {8, 16});
  a->SetTexture(texture);
  b->SetTexture(texture);
  scene.Step();

  OffscreenRenderer offscreen;
  offscreen.Render(&scene.System(), 16, 16);
  offscreen.Render(&scene.System(), 16, 16);
  // The reference stays good because each render here is 16x16; another size would make the
  // renderer build a new drawer, with a new cache.
  const CanvasDrawer& drawer = *offscreen.Drawer();
  EXPECT_EQ(drawer.GetStats().creations, 1u);
  EXPECT_EQ(drawer.GetStats().uploads, 1u) << "two users, two frames, one upload";

  // Same size, new pixels: the device texture is kept and only filled again, so uploads go from 1
  // to 2 while creations stay at 1.
  texture->MutablePixels() = {0, 255, 0, 255};
  texture->MarkChanged();
  EXPECT_TRUE(PixelNear(offscreen.Render(&scene.System(), 16, 16), 12, 8, {0, 255, 0, 255})) << "the new version shows";
  EXPECT_EQ(drawer.GetStats().uploads, 2u);
  EXPECT_EQ(drawer.GetStats().creations, 1u);

  texture->ResizeHeight(2);  // as a glyph atlas grows
  texture->MarkChanged();
  offscreen.Render(&scene.System(), 16, 16);
  EXPECT_EQ(drawer.GetStats().creations, 2u) << "a new size needs a new device texture";
  // The texture of the old size is replaced in the cache, not kept beside the new one.
  EXPECT_EQ(drawer.CachedTextures(), 1u);

  GameObject::Destroy(&a->GetGameObject());
  GameObject::Destroy(&b->GetGameObject());
  // The test holds a reference too, so the two graphics and this pointer all have to go before the
  // texture has no user. The count is read after one more frame has been drawn.
  texture.reset();
  scene.Step();
  offscreen.Render(&scene.System(), 16, 16);
  EXPECT_EQ(drawer.CachedTextures(), 0u);
  EXPECT_EQ(drawer.GetStats().failures, 0u);
}

// A picture drawn over a whole large screen (a video frame at 1280x720, 1920x1080, or a
// picture as wide as a texture may be) lands texel for texel (give or take the sampling's
// rounding): one such triangle is too large for the software renderer's sums, which then read
// outside the texture.
TEST(CanvasDrawerTest, AScreenSizedPictureDrawsTexelForTexel) {
  // The first two cases show one texel a pixel; the third squeezes 8192 texels into 1280 columns,
  // 6.4 to a pixel.
  struct Case {
    int w, h;            // the screen
    int texW, texH;      // the picture
  } cases[] = {{1280, 720, 1280, 720}, {1920, 1080, 1920, 1080}, {1280, 720, 8192, 720}};
  for (const Case& c : cases) {
    UiScene scene(c.w, c.h);
    auto picture = std::make_shared<Texture>(c.texW, c.texH);
    // Each texel's colour names its place, so a texel read from elsewhere shows.
    for (int y = 0; y < c.texH; ++y)
      for (int x = 0; x < c.texW; ++x) {
        // Red and green hold the low bytes of x and y; blue holds the rest, x's in the upper five
        // bits and y's in the lower three. Texel (1300, 700) becomes red 20, green 188, blue 5 * 8
        // + 2 = 42. This is unique for x below 8192 and y below 2048, which the cases keep to.
        const uint8_t texel[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(((x >> 8) << 3) | (y >> 8)), 255};
        std::copy_n(texel, 4, picture->Row(y) + x * 4);
      }
    picture->MarkChanged();
    scene.Add<RawImage>("Video", {0, 0}, {static_cast<float>(c.w), static_cast<float>(c.h)})->SetTexture(picture);
    scene.Step();

    OffscreenRenderer offscreen;
    const RgbaImage& image = offscreen.Render(&scene.System(), c.w, c.h);
    // Texels per pixel in each direction, which also set the tolerance: one pixel's worth plus one
    // texel, so 2 at equal sizes and 7.4 across for the 8192 picture.
    const double sx = double(c.texW) / c.w, sy = double(c.texH) / c.h;
    for (int y = 0; y < c.h; y += 7) {
      for (int x = 0; x < c.w; x += 5) {
        const uint8_t* p = image.At(x, y);
        // Undoes the packing: red 20 with blue 42 gives 20 + 256 * 5 = 1300, and green 188 gives
        // 188 + 256 * 2 = 700.
        const int tx = p[0] + 256 * (p[2] >> 3), ty = p[1] + 256 * (p[2] & 7);
        if (std::abs(tx - x * sx) > sx + 1 || std::abs(ty - y * sy) > sy + 1) {
          ADD_FAILURE() << c.w << "x" << c.h << " showing " << c.texW << "x" << c.texH << ": pixel (" << x << ", " << y
                        << ") shows texel (" << tx << ", " << ty << ")";
          // Leaves this row only, so a badly drawn picture reports at most one pixel for each
          // sampled row.
          break;
        }
      }
    }
    EXPECT_EQ(offscreen.Drawer()->GetStats().failures, 0u);
  }
}
