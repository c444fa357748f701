// The UI toolkit's place in the frame, added to the engine when the first canvas or graphic
// appears (Get). In the input stage it fixes the frame's input and lets the current event
// system process it. In the UI rebuild stage (after the late hooks) it places root canvases on
// the screen, moves cross-fades on, runs the layout controllers of marked rectangles and
// rebuilds the meshes of dirty graphics, in that order.
//
// Drawing: CollectDrawList gives every drawn graphic of every canvas in draw order with what a
// backend needs (its renderer record, the inherited alpha, the clip rectangle); DrawList is
// the same, computed at most once a frame, for raycasts. WorldGeometry turns one item into
// vertices in canvas space (screen pixels from the lower-left corner for screen-space
// canvases) with the render colour and alpha multiplied in, and its triangle indices: what a
// geometry-drawing backend hands over per item (flipping y and v for a top-left origin, and
// taking an alpha-only texture as white with that alpha).
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/InputSource.h"
#include "engine/ui/UIVertex.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Canvas;
class CanvasRenderer;
class EventSystem;
class GameObject;
class Graphic;
class GraphicRaycaster;
class RectTransform;
class Selectable;

struct UIDrawItem {
  Graphic* graphic = nullptr;
  CanvasRenderer* renderer = nullptr;
  Canvas* canvas = nullptr;      // the nearest canvas
  Canvas* sortCanvas = nullptr;  // the canvas whose draw order it is part of
  float alpha = 1.0f;            // render alpha times the canvas groups' alphas
  bool clipped = false;
  Rect clip;                     // canvas space, when clipped
  int depth = 0;                 // position within sortCanvas
};

// One vertex ready to draw.
struct UIDrawVertex {
  Vector2 position;
  Color32 color;
  Vector2 uv;
};

class UISystem : public EngineSystem {
 public:
  struct Stats {
    uint64_t meshRebuilds = 0;   // graphics whose mesh was built
    uint64_t modifierCalls = 0;  // mesh modifier passes
    uint64_t layoutRebuilds = 0; // rectangles whose layout controllers ran
  };

  UISystem();
  ~UISystem() override;

  // The system of the running engine, added on first use.
  static UISystem& Get();
  // The same, or null when there is none (no engine, or no interface yet).
  static UISystem* Find();

  void OnInput() override;
  void OnUiRebuild() override;

  InputSource& Input() { return input_; }
  int ScreenWidth() const;
  int ScreenHeight() const;

  // ---- rebuild ----
  void MarkGraphicDirty(Graphic& graphic);
  void RemoveGraphic(Graphic& graphic);
  void MarkLayoutDirty(RectTransform& rect);
  // The layout pass and the mesh rebuilds that are due (the second half of OnUiRebuild).
  void RunRebuild();
  // The graphic whose mesh is being built now; null outside a build.
  const Graphic* Rebuilding() const { return rebuilding_; }
  void StartFade(Graphic& graphic);
  void StopFade(Graphic& graphic);
  const Stats& GetStats() const { return stats_; }
  Stats& MutableStats() { return stats_; }
  static void RunLayoutControllers(RectTransform& rect);

  // ---- canvases and drawing ----
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  // Canvases that start a draw order (active roots, and nested ones that override sorting),
  // from the first drawn to the last.
  std::vector<Canvas*> SortedCanvases() const;
  // The order key of a canvas that starts a draw order: a larger key draws later (on top).
  static std::tuple<int, float, int, uint64_t> SortKey(const Canvas& canvas);
  void CollectDrawList(std::vector<UIDrawItem>& out);
  const std::vector<UIDrawItem>& DrawList();
  static void WorldGeometry(const UIDrawItem& item, std::vector<UIDrawVertex>& vertices, std::vector<uint32_t>& indices);
  // The vertices of WorldGeometry alone (the indices are the renderer's, unchanged).
  static void WorldVertices(const UIDrawItem& item, std::vector<UIDrawVertex>& vertices);
  void InvalidateDrawList() { drawListValid_ = false; }

  // ---- events ----
  void AddEventSystem(EventSystem& es);
  void RemoveEventSystem(EventSystem& es);
  // The first enabled event system; null when there is none.
  EventSystem* CurrentEventSystem() const;
  void AddRaycaster(GraphicRaycaster& r);
  void RemoveRaycaster(GraphicRaycaster& r);
  const std::vector<GraphicRaycaster*>& Raycasters() const { return raycasters_; }
  void AddSelectable(Selectable& s);
  void RemoveSelectable(Selectable& s);
  const std::vector<Selectable*>& Selectables() const { return selectables_; }

 private:
  void Traverse(GameObject& object, Canvas* nearest, Canvas* sortCanvas, float alpha, bool clipped, Rect clip,
                int& depth, std::vector<UIDrawItem>& out);

  Engine* owner_ = nullptr;
  InputSource input_;
  VertexHelper scratch_;
  std::vector<Graphic*> dirty_;
  std::vector<Graphic*> dirtyNextFrame_;
  std::vector<Handle<RectTransform>> layoutDirty_;
  const Graphic* rebuilding_ = nullptr;
  std::vector<Graphic*> fading_;
  std::vector<Canvas*> canvases_;
  std::vector<EventSystem*> eventSystems_;
  std::vector<GraphicRaycaster*> raycasters_;
  std::vector<Selectable*> selectables_;
  std::vector<UIDrawItem> drawList_;
  bool drawListValid_ = false;
  int64_t drawListFrame_ = -1;
  Stats stats_;
};

}  // namespace engine
