// Graphics: meshes built only when dirty, mesh modifiers in component order, the renderer
// record, cross-fades by frame time.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/Time.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IMeshModifier.h"
#include "engine/ui/Image.h"
#include "engine/ui/VertexHelper.h"

using namespace engine;
using tavrel::test::LogRecorder;
using tavrel::test::UiScene;

namespace {

// Shared by all Shift effects in the program, so SetUp empties it; otherwise tags from an earlier
// test would show up in the next.
std::vector<std::string> g_passes;

// Moves every vertex by `dx` and notes its pass.
struct Shift : BaseMeshEffect {
  std::string tag;
  float dx;
  Shift(std::string t, float d) : tag(std::move(t)), dx(d) {}
  void ModifyMesh(VertexHelper& vh) override {
    // Rebuild calls disabled modifiers too and skips only those being destroyed, so an effect has
    // to check its own state.
    if (!IsActive()) return;
    g_passes.push_back(tag);
    UIVertex v;
    for (int i = 0; i < vh.CurrentVertCount(); ++i) {
      // The vertex is copied out, moved and written back; changing the copy alone would leave the
      // mesh as it was.
      vh.PopulateUIVertex(v, i);
      v.position.x += dx;
      vh.SetUIVertex(v, i);
    }
  }
};

struct Thrower : BaseMeshEffect {
  void ModifyMesh(VertexHelper&) override { throw std::runtime_error("bad modifier"); }
};

// Asks for another rebuild from inside its own pass.
struct Again : BaseMeshEffect {
  int passes = 0;
  void ModifyMesh(VertexHelper&) override {
    ++passes;
    // Marks the graphic while its Rebuild is still running. The request survives because the flag
    // was cleared before the modifiers were called.
    SetGraphicDirty();
  }
};

class GraphicTest : public ::testing::Test {
 protected:
  void SetUp() override { g_passes.clear(); }
  // The count covers the whole UI system, so these tests keep a single graphic in the scene and
  // compare against an earlier reading.
  uint64_t Rebuilds() { return scene.System().GetStats().meshRebuilds; }
  UiScene scene;
};

}  // namespace

TEST_F(GraphicTest, MeshIsBuiltOnlyWhenDirty) {
  auto* image = scene.Add<Image>("img", {0, 0}, {100, 50});
  scene.Step();
  const uint64_t afterFirst = Rebuilds();
  EXPECT_EQ(afterFirst, 1u);
  const CanvasRenderer& r = image->GetCanvasRenderer();
  ASSERT_EQ(r.Vertices().size(), 4u);
  // Positions are relative to the pivot, here the centre: a 100 x 50 image runs from -50 to 50 and
  // from -25 to 25. Vertex 0 is the lower left corner, vertex 2 the upper right.
  EXPECT_EQ(r.Vertices()[0].position, (Vector3{-50, -25, 0}));
  EXPECT_EQ(r.Vertices()[2].position, (Vector3{50, 25, 0}));
  EXPECT_EQ(r.Indices(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));

  scene.Step(3);
  EXPECT_EQ(Rebuilds(), afterFirst) << "frames with nothing dirty build nothing";

  // White is the colour the image already has, so SetColor returns before it marks anything.
  image->SetColor(Color::White());  // unchanged value
  image->GetTransform().SetLocalPosition({10, 0, 0});  // moving needs no new mesh
  scene.Step();
  EXPECT_EQ(Rebuilds(), afterFirst);

  // Both calls raise the same flag, and the build reads the colour only when it runs, so just the
  // green reaches the vertices.
  image->SetColor({1, 0, 0, 1});
  image->SetColor({0, 1, 0, 1});
  scene.Step();
  EXPECT_EQ(Rebuilds(), afterFirst + 1) << "two changes in a frame, one build";
  EXPECT_EQ(r.Vertices()[0].color, (Color32{0, 255, 0, 255}));

  // No setter of the image is called here; the rebuild comes from the change of the rectangle's
  // size. Twenty units around the centre put the corner at -10.
  static_cast<RectTransform&>(image->GetTransform()).SetSizeDelta({20, 20});
  scene.Step();
  EXPECT_EQ(Rebuilds(), afterFirst + 2) << "a new size rebuilds";
  EXPECT_EQ(r.Vertices()[0].position, (Vector3{-10, -10, 0}));
}

TEST_F(GraphicTest, ModifiersRunInComponentOrderOnWhatTheGraphicBuilt) {
  auto* image = scene.Add<Image>("img", {0, 0}, {100, 100});
  GameObject& go = image->GetGameObject();
  go.AddComponent<Shift>("first", 1.0f);
  auto* second = go.AddComponent<Shift>("second", 10.0f);
  scene.Step();
  EXPECT_EQ(g_passes, (std::vector<std::string>{"first", "second"}));
  // The second effect works on the output of the first, so the shifts add up: -50 + 1 + 10 = -39.
  EXPECT_EQ(image->GetCanvasRenderer().Vertices()[0].position.x, -50 + 11);

  // Switching an effect off asks for a rebuild; the inactive effect leaves the mesh alone.
  g_passes.clear();
  second->SetEnabled(false);
  scene.Step();
  EXPECT_EQ(g_passes, (std::vector<std::string>{"first"}));
  EXPECT_EQ(image->GetCanvasRenderer().Vertices()[0].position.x, -50 + 1);

  // Modifiers added or removed later count from the next build.
  g_passes.clear();
  go.AddComponent<Shift>("third", 100.0f);
  // One effect added and one destroyed leave the component count as it was at the last build, so
  // this passes only if the cached modifier list is compared by id.
  GameObject::DestroyImmediate(second);
  scene.Step();
  EXPECT_EQ(g_passes, (std::vector<std::string>{"first", "third"}));
}

TEST_F(GraphicTest, FailingModifierIsLoggedAndTheOthersStillRun) {
  LogRecorder log;
  auto* image = scene.Add<Image>("broken", {0, 0}, {100, 100});
  image->GetGameObject().AddComponent<Thrower>();
  image->GetGameObject().AddComponent<Shift>("after", 5.0f);
  scene.Step();
  // The message names the step, the object and the text of the exception.
  EXPECT_EQ(log.Count(LogType::Error, "mesh modifier of \"broken\" failed: bad modifier"), 1);
  EXPECT_EQ(g_passes, (std::vector<std::string>{"after"}));
  // The quad built before the failure is kept and still shifted: -50 + 5.
  EXPECT_EQ(image->GetCanvasRenderer().Vertices()[0].position.x, -45);
}

TEST_F(GraphicTest, RebuildAskedForDuringItsOwnPassWaitsForTheNextFrame) {
  auto* image = scene.Add<Image>("img", {0, 0}, {10, 10});
  auto* again = image->GetGameObject().AddComponent<Again>();
  scene.Step();
  EXPECT_EQ(again->passes, 1);
  // Each frame runs the one pass asked for in the frame before, so two more steps bring the total
  // to three.
  scene.Step(2);
  EXPECT_EQ(again->passes, 3) << "one pass a frame, never a loop";
}

TEST_F(GraphicTest, DisabledGraphicDropsItsMeshAndRebuildsWhenBack) {
  auto* image = scene.Add<Image>("img", {0, 0}, {10, 10});
  scene.Step();
  image->GetGameObject().SetActive(false);
  // Checked without a step, since disabling clears the renderer at once.
  EXPECT_TRUE(image->GetCanvasRenderer().Vertices().empty());
  image->SetColor({1, 0, 0, 1});  // changed while inactive
  // The graphic is not queued while inactive, so this step must not use up the pending change; the
  // red has to appear after enabling.
  scene.Step();
  image->GetGameObject().SetActive(true);
  scene.Step();
  ASSERT_EQ(image->GetCanvasRenderer().Vertices().size(), 4u);
  EXPECT_EQ(image->GetCanvasRenderer().Vertices()[0].color, (Color32{255, 0, 0, 255}));
}

TEST_F(GraphicTest, RendererRecordCarriesTextureAndRenderColour) {
  auto texture = std::make_shared<Texture>(4, 2);
  auto* image = scene.Add<Image>("img", {0, 0}, {10, 10});
  image->SetSprite(Sprite::Create(texture));
  image->SetColor({1, 1, 1, 0.5f});
  scene.Step();
  CanvasRenderer& r = image->GetCanvasRenderer();
  EXPECT_EQ(r.GetTexture().get(), texture.get());
  // 0.5 * 255 is 127.5, which rounds to 128.
  EXPECT_EQ(r.Vertices()[0].color.a, 128) << "the graphic's colour is in its vertices";
  EXPECT_EQ(r.GetColor(), Color::White()) << "the render colour is apart from it";

  const auto& list = scene.System().DrawList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].renderer, &r);
  // The half alpha of the vertices is not repeated in the draw item; counting it in both would
  // apply it twice.
  EXPECT_EQ(list[0].alpha, 1.0f);
}

TEST_F(GraphicTest, CrossFadesFollowFrameTime) {
  auto* image = scene.Add<Image>("img", {0, 0}, {10, 10});
  scene.Step();
  CanvasRenderer& r = image->GetCanvasRenderer();

  image->CrossFadeAlpha(0.5f, 0.0f, false);
  EXPECT_EQ(r.GetAlpha(), 0.5f) << "duration 0 applies at once";
  // A fade touches only the renderer's colour, so the graphic's own colour stays white.
  EXPECT_EQ(image->GetColor(), Color::White());

  image->CrossFadeAlpha(0.0f, 1.0f, false);
  // The fade starts from the 0.5 left by the call above: half of its one second takes the alpha to
  // 0.25, and the next half second ends it at 0.
  for (int i = 0; i < 2; ++i) scene.harness.Engine().Step(0.25);
  EXPECT_FLOAT_EQ(r.GetAlpha(), 0.25f);
  scene.harness.Engine().Step(0.5);
  EXPECT_FLOAT_EQ(r.GetAlpha(), 0.0f);

  // Scaled time stops with the time scale; an unscaled fade goes on.
  Time::SetTimeScale(0);
  // The flags after the duration are ignoreTimeScale, then useAlpha. At time scale 0 this fade
  // gets no elapsed time, so green stays at 1.
  image->CrossFadeColor({1, 0, 0, 1}, 1.0f, false, false);
  scene.harness.Engine().Step(0.5);
  EXPECT_FLOAT_EQ(r.GetColor().g, 1.0f);
  // Replaces the stalled fade and starts from the same white; half of one unscaled second takes
  // green from 1 to 0.5.
  image->CrossFadeColor({1, 0, 0, 1}, 1.0f, true, false);
  scene.harness.Engine().Step(0.5);
  EXPECT_FLOAT_EQ(r.GetColor().g, 0.5f);
  EXPECT_FLOAT_EQ(r.GetAlpha(), 0.0f) << "a colour fade without alpha keeps the alpha";
}

TEST_F(GraphicTest, FadeOfAnInactiveGraphicAppliesAtOnce) {
  auto* image = scene.Add<Image>("img", {0, 0}, {10, 10});
  image->GetGameObject().SetActive(false);
  image->CrossFadeAlpha(0.3f, 2.0f, false);
  // No step is run: an inactive graphic takes the end value inside the call, despite the duration
  // of 2.
  EXPECT_FLOAT_EQ(image->GetCanvasRenderer().GetAlpha(), 0.3f);
}
