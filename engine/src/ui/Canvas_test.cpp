// The draw list a backend reads: canvases in draw order, graphics in hierarchy order within
// them, inherited alpha, clipping and culling by rectangle masks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"

using namespace engine;
using tavrel::test::UiScene;

namespace {

// Collects into a fresh list on every call, so a test can change the scene and ask again. Names
// are read from the graphics in the order a backend would draw them.
std::vector<std::string> Order(UISystem& s) {
  std::vector<UIDrawItem> list;
  s.CollectDrawList(list);
  std::vector<std::string> names;
  for (const UIDrawItem& item : list) names.push_back(item.graphic->ObjectName());
  return names;
}

// The canvas starts without a parent, so a caller that wants it nested reparents it afterwards.
// `camera` stays null for overlay canvases.
GameObject* ExtraCanvas(const std::string& name, RenderMode mode, int sortingOrder, Camera* camera = nullptr) {
  GameObject* go = GameObject::CreateWith<RectTransform>(name);
  auto* c = go->AddComponent<Canvas>();
  c->renderMode = mode;
  c->sortingOrder = sortingOrder;
  c->worldCamera = camera;
  return go;
}

}  // namespace

// Camera canvases come before overlay ones whatever their sorting order: NearCanvas has order 100
// and still precedes the overlay canvas of order 0. The two camera canvases follow camera depth,
// -1 before 5, and the overlay ones their sorting order, 0, 1, 2.
TEST(DrawListTest, CanvasesInDrawOrderAndGraphicsInHierarchyOrder) {
  UiScene scene;  // overlay, sorting order 0
  GameObject* panel = scene.Rect("Panel", nullptr, {0, 0}, {100, 100});
  panel->AddComponent<Image>();
  scene.Add<Image>("Child", {0, 0}, {10, 10}, panel);
  scene.Add<Image>("Sibling", {0, 0}, {10, 10});

  auto* nearCam = GameObject::Create("NearCam")->AddComponent<Camera>();
  nearCam->depth = 5;
  auto* farCam = GameObject::Create("FarCam")->AddComponent<Camera>();
  farCam->depth = -1;
  scene.Add<Image>("OnNearCamera", {0, 0}, {10, 10}, ExtraCanvas("NearCanvas", RenderMode::ScreenSpaceCamera, 100, nearCam));
  scene.Add<Image>("OnFarCamera", {0, 0}, {10, 10}, ExtraCanvas("FarCanvas", RenderMode::ScreenSpaceCamera, 0, farCam));
  scene.Add<Image>("Popup", {0, 0}, {10, 10}, ExtraCanvas("Popup", RenderMode::ScreenSpaceOverlay, 1));
  // A nested canvas that sorts on its own leaves its parent's order.
  GameObject* nested = ExtraCanvas("Nested", RenderMode::ScreenSpaceOverlay, 2);
  nested->GetTransform().SetParent(&panel->GetTransform(), false);
  // Without this, InNested would be drawn as part of Panel's canvas. With it, order 2 puts it
  // after Popup's order 1.
  nested->GetComponent<Canvas>()->overrideSorting = true;
  scene.Add<Image>("InNested", {0, 0}, {10, 10}, nested);
  scene.Step();

  EXPECT_EQ(Order(scene.System()), (std::vector<std::string>{"OnFarCamera", "OnNearCamera", "Panel", "Child", "Sibling",
                                                             "Popup", "InNested"}));
  // Panel moves behind Sibling in the hierarchy. Index 2 is the first graphic after the two camera
  // canvases, and no frame is stepped, so collecting must read the current sibling order.
  panel->GetTransform().SetAsLastSibling();
  EXPECT_EQ(Order(scene.System())[2], "Sibling");
}

TEST(DrawListTest, MasksClipAndCullTheirMaskableGraphics) {
  UiScene scene;
  GameObject* view = scene.Rect("View", nullptr, {0, 0}, {200, 100});
  view->AddComponent<RectMask2D>();
  auto* inside = scene.Add<Image>("Inside", {0, 0}, {50, 50}, view);
  // Spans x 475 to 525 from the centre while the mask ends at 100, so nothing of it is left to
  // draw. Unmasked sits at the same place and differs only in not being maskable.
  auto* outside = scene.Add<Image>("Outside", {500, 0}, {50, 50}, view);
  auto* unmasked = scene.Add<Image>("Unmasked", {500, 0}, {50, 50}, view);
  unmasked->SetMaskable(false);
  scene.Step();

  EXPECT_EQ(Order(scene.System()), (std::vector<std::string>{"Inside", "Unmasked"}));
  CanvasRenderer& r = inside->GetCanvasRenderer();
  ASSERT_TRUE(r.HasRectClipping());
  // The canvas centre is (960, 540), so a centred 200x100 mask starts at (860, 490).
  EXPECT_EQ(r.ClipRect(), (Rect{960 - 100, 540 - 50, 200, 100})) << "in canvas space";
  EXPECT_TRUE(outside->GetCanvasRenderer().cull);
  EXPECT_FALSE(unmasked->GetCanvasRenderer().HasRectClipping());

  // A mask inside a mask clips to both.
  GameObject* inner = scene.Rect("Inner", view, {90, 0}, {100, 100});
  inner->AddComponent<RectMask2D>();
  auto* deep = scene.Add<Image>("Deep", {0, 0}, {10, 10}, inner);
  scene.Step();
  std::vector<UIDrawItem> list;
  scene.System().CollectDrawList(list);
  // Inner spans x 40 to 140 from the centre and View ends at 100. The overlap is 40 to 100, which
  // gives x 1000 and width 60; both are 100 high, so the vertical extent is unchanged.
  EXPECT_EQ(deep->GetCanvasRenderer().ClipRect(), (Rect{960 + 40, 540 - 50, 60, 100}));
}

// Depth is a graphic's place among those drawn, counted from 0. View carries a mask but no graphic
// and takes no number, so First gets 0. Each stage collects the list before it reads the depths.
TEST(DrawListTest, DepthIsMinusOneForGraphicsNotDrawn) {
  UiScene scene;
  GameObject* view = scene.Rect("View", nullptr, {0, 0}, {200, 100});
  view->AddComponent<RectMask2D>();
  auto* first = scene.Add<Image>("First", {0, 0}, {50, 50}, view);
  auto* second = scene.Add<Image>("Second", {0, 0}, {50, 50}, view);
  scene.Step();
  ASSERT_EQ(Order(scene.System()), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(first->Depth(), 0);
  EXPECT_EQ(second->Depth(), 1);

  // Wholly outside the mask: culled.
  second->GetRectTransform()->SetAnchoredPosition({500, 0});
  scene.Step();
  ASSERT_EQ(Order(scene.System()), (std::vector<std::string>{"First"}));
  EXPECT_EQ(second->Depth(), -1);
  second->GetRectTransform()->SetAnchoredPosition({0, 0});
  scene.Step();
  ASSERT_EQ(Order(scene.System()), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(second->Depth(), 1);

  // Disabled: not traversed at all.
  first->SetEnabled(false);
  scene.Step();
  ASSERT_EQ(Order(scene.System()), (std::vector<std::string>{"Second"}));
  EXPECT_EQ(first->Depth(), -1);
  // Second moves up from 1 to 0, since a disabled graphic leaves no gap in the numbering.
  EXPECT_EQ(second->Depth(), 0);
}

TEST(DrawListTest, AListCollectedIntoAnotherVectorLeavesTheKeptOneToBeRenewed) {
  // The renderer collects into its own list each frame; the list raycasts use must still be
  // the current frame's.
  UiScene scene;
  auto* image = scene.Add<Image>("Image", {0, 0}, {50, 50});
  scene.Step();
  ASSERT_EQ(scene.System().DrawList().size(), 1u);
  // The test last read the kept list before this step, when it held one item. Collecting into
  // `own` must not make that older list pass for the current one.
  scene.Step();
  image->GetGameObject().SetActive(false);
  std::vector<UIDrawItem> own;
  scene.System().CollectDrawList(own);
  EXPECT_TRUE(own.empty());
  EXPECT_TRUE(scene.System().DrawList().empty()) << "not the list of an earlier frame";
}

TEST(DrawListTest, WorldGeometryCarriesPositionsAndTheMultipliedColour) {
  UiScene scene;
  GameObject* panel = scene.Rect("Panel", nullptr, {100, 0}, {100, 100});
  panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  auto* image = scene.Add<Image>("Image", {0, 0}, {20, 10}, panel);
  image->SetColor({1, 0.5f, 1, 1});
  image->GetTransform().SetLocalScale({2, 2, 1});
  scene.Step();
  // Set on the renderer after the step, apart from the image's own colour; the vertex colours must
  // contain both.
  image->GetCanvasRenderer().SetColor({0.5f, 1, 1, 1});
  std::vector<UIDrawItem> list;
  scene.System().CollectDrawList(list);
  ASSERT_EQ(list.size(), 1u);
  std::vector<UIDrawVertex> vertices;
  std::vector<uint32_t> indices;
  UISystem::WorldGeometry(list[0], vertices, indices);
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
  // The image is centred on the panel at (1060, 540). Its 20x10 size doubles to 40x20, so the
  // corners are (1040, 530) and (1080, 550).
  EXPECT_EQ(vertices[0].position, (Vector2{960 + 100 - 20, 540 - 10})) << "scaled twice about the centre";
  EXPECT_EQ(vertices[2].position, (Vector2{960 + 100 + 20, 540 + 10}));
  // Red is 1 * 0.5 from the renderer, green 0.5 * 1 from the image and alpha 1 * 0.5 from the
  // group. Each 0.5 is 127.5 of 255 and rounds up to 128.
  EXPECT_EQ(vertices[0].color, (Color32{128, 128, 255, 128}));
}
