/*
 * Drives the UI through a frame: OnInput ticks the current event system, OnUiRebuild lays out root
 * canvases, advances fades, settles layout and rebuilds dirty graphics, and DrawList gives what to
 * draw. Layout runs before the graphics so that geometry is built from settled sizes. Canvases,
 * graphics, raycasters and selectables are kept as raw pointers and must be taken out through the
 * Remove methods before they die, while layout requests are handles that may outlive their target.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <tuple>

#include "UiGuard.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {
// The system constructed last, a shortcut for Find, which uses it only while the engine it was
// built under is current.
UISystem* g_system = nullptr;
// Layout controllers may ask for more layout while they run; the limit keeps two that disturb each
// other from looping forever.
constexpr int kLayoutRounds = 8;

template <class T>
void EraseValue(std::vector<T*>& list, const T* value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Rectangles that do not meet give a size of zero, never a negative one: spans 0 to 10 and 20 to
// 30 yield x 20, width 0.
Rect Intersect(Rect a, Rect b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Strict comparisons, so rectangles that only share an edge do not overlap.
bool Overlaps(Rect a, Rect b) { return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax(); }

// Counts the transform itself: a root is 1, its child 2, null 0.
int Depth(const Transform* t) {
  int d = 0;
  for (; t; t = t->Parent()) ++d;
  return d;
}
}  // namespace

UISystem::UISystem() : owner_(Engine::CurrentOrNull()) { g_system = this; }

UISystem::~UISystem() {
  // A system built later may have taken the slot, and its pointer must stay.
  if (g_system == this) g_system = nullptr;
}

UISystem& UISystem::Get() {
  if (UISystem* s = Find()) return *s;
  Engine& e = Engine::Current();
  // Created on first use and owned by the engine from then on; the constructor also fills the
  // shortcut.
  return *static_cast<UISystem*>(e.AddSystem(std::make_unique<UISystem>()));
}

UISystem* UISystem::Find() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  if (g_system && g_system->owner_ == e) return g_system;
  return e->GetSystem<UISystem>();
}

int UISystem::ScreenWidth() const { return Screen::Width(); }
int UISystem::ScreenHeight() const { return Screen::Height(); }

// ---- frame stages -------------------------------------------------------------------------

void UISystem::OnInput() {
  input_.BeginFrame();
  if (EventSystem* es = CurrentEventSystem()) ui_detail::Guarded(*es, "event processing", [&] { es->Tick(); });
}

void UISystem::OnUiRebuild() {
  const int w = ScreenWidth(), h = ScreenHeight();
  const std::vector<Canvas*> canvases = canvases_;
  for (Canvas* c : canvases)
    if (c->IsActive() && c->IsRootCanvas()) c->UpdateScreenLayout(w, h);

  if (!fading_.empty()) {
    const float scaled = Time::DeltaTime(), unscaled = Time::UnscaledDeltaTime();
    // A copy, because finished fades are erased from the member list inside the loop.
    const std::vector<Graphic*> fading = fading_;
    for (Graphic* g : fading)
      if (!g->AdvanceFade(scaled, unscaled)) EraseValue(fading_, g);
  }

  // Graphics that asked again while being built wait for this frame.
  for (Graphic* g : dirtyNextFrame_) {
    // The flag mirrors presence in dirty_, so a graphic already marked since the last rebuild is
    // not queued twice.
    if (!g->queued_) {
      g->queued_ = true;
      dirty_.push_back(g);
    }
  }
  dirtyNextFrame_.clear();
  RunRebuild();
}

void UISystem::RunRebuild() {
  for (int round = 0; round < kLayoutRounds && !layoutDirty_.empty(); ++round) {
    // Requests made while this batch runs collect in the emptied member list and form the next
    // round.
    std::vector<Handle<RectTransform>> batch = std::move(layoutDirty_);
    layoutDirty_.clear();
    // Parents first, so a child measures inside its parent's new size.
    std::vector<RectTransform*> rects;
    for (auto& h : batch)
      if (RectTransform* rt = h.Get(); rt && std::find(rects.begin(), rects.end(), rt) == rects.end()) rects.push_back(rt);
    // Stable, so rectangles at the same depth keep the order in which they were requested.
    std::stable_sort(rects.begin(), rects.end(), [](RectTransform* a, RectTransform* b) { return Depth(a) < Depth(b); });
    for (RectTransform* rt : rects) {
      if (!rt->GetGameObject().ActiveInHierarchy()) continue;
      RunLayoutControllers(*rt);
      ++stats_.layoutRebuilds;
    }
    // Reached in the eighth round, with index 7. What is left stays in the list, and the next
    // rebuild starts with it.
    if (round == kLayoutRounds - 1 && !layoutDirty_.empty()) {
      Debug::LogWarning("UI layout did not settle after " + std::to_string(kLayoutRounds) + " passes; the rest waits for the next frame");
    }
  }

  // Indexed, with the size read anew each time: a rebuild may mark other graphics, which are
  // appended here, possibly moving the storage, and are built in this same pass.
  for (size_t i = 0; i < dirty_.size(); ++i) {
    Graphic* g = dirty_[i];
    if (!g) continue;
    // Slot and flag are cleared before the build, so a graphic marked again later in the pass gets
    // a new entry.
    dirty_[i] = nullptr;
    g->queued_ = false;
    rebuilding_ = g;
    g->Rebuild(scratch_);
    rebuilding_ = nullptr;
  }
  dirty_.clear();
}

// A graphic that marks itself while being built waits for the next frame; queued at once, it would
// keep the loop in RunRebuild from ending. Others join the current queue, once each.
void UISystem::MarkGraphicDirty(Graphic& g) {
  if (&g == rebuilding_) {
    if (std::find(dirtyNextFrame_.begin(), dirtyNextFrame_.end(), &g) == dirtyNextFrame_.end()) dirtyNextFrame_.push_back(&g);
    return;
  }
  if (g.queued_) return;
  g.queued_ = true;
  dirty_.push_back(&g);
}

void UISystem::RemoveGraphic(Graphic& g) {
  if (g.queued_) {
    // Blanked instead of erased, because RunRebuild may be walking the list by index and an erase
    // would make it skip an entry.
    std::replace(dirty_.begin(), dirty_.end(), &g, static_cast<Graphic*>(nullptr));
    g.queued_ = false;
  }
  EraseValue(dirtyNextFrame_, &g);
  EraseValue(fading_, &g);
  if (rebuilding_ == &g) rebuilding_ = nullptr;
  drawListValid_ = false;
}

// Duplicates are let in here; RunRebuild drops them, along with handles whose rectangle is gone.
void UISystem::MarkLayoutDirty(RectTransform& rect) { layoutDirty_.emplace_back(&rect); }

void UISystem::StartFade(Graphic& g) {
  if (std::find(fading_.begin(), fading_.end(), &g) == fading_.end()) fading_.push_back(&g);
}

void UISystem::StopFade(Graphic& g) { EraseValue(fading_, &g); }

// ---- canvases and drawing -----------------------------------------------------------------

void UISystem::AddCanvas(Canvas& c) {
  if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) canvases_.push_back(&c);
  drawListValid_ = false;
}

void UISystem::RemoveCanvas(Canvas& c) {
  EraseValue(canvases_, &c);
  drawListValid_ = false;
}

// Nested canvases without their own sorting are left out, as Traverse draws them within their
// parent canvas.
std::vector<Canvas*> UISystem::SortedCanvases() const {
  std::vector<Canvas*> out;
  for (Canvas* c : canvases_)
    if (c->IsActive() && (c->overrideSorting || c->IsRootCanvas())) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return SortKey(*a) < SortKey(*b); });
  return out;
}

// Compared left to right, smaller drawn first: canvases using a camera come before overlays, then
// camera depth, sorting order and, as a tie-break, the instance id. An overlay with order -5 thus
// still follows a camera canvas with order 100. Mode and camera are the root's, while the order is
// the canvas's own.
std::tuple<int, float, int, uint64_t> UISystem::SortKey(const Canvas& c) {
  const Canvas* root = c.RootCanvas();
  const bool overlay = root->renderMode == RenderMode::ScreenSpaceOverlay;
  const Camera* cam = root->worldCamera.Get();
  const float camDepth = overlay || !cam ? 0.0f : cam->depth;
  return std::make_tuple(overlay ? 1 : 0, camDepth, c.sortingOrder, c.InstanceId());
}

// Walks the tree parents first, in child order, which is also the drawing order. Alpha, clip and
// nearest canvas are passed by value, so a change reaches the subtree but not the siblings; depth
// is a reference and keeps counting across the whole walk.
void UISystem::Traverse(GameObject& object, Canvas* nearest, Canvas* sortCanvas, float alpha, bool clipped, Rect clip,
                        int& depth, std::vector<UIDrawItem>& out) {
  const auto& components = object.Components();
  for (const auto& c : components) {
    if (c->IsDestroying()) continue;
    if (auto* canvas = dynamic_cast<Canvas*>(c.get())) {
      if (!canvas->IsActive() || canvas == sortCanvas) continue;
      if (canvas->overrideSorting) return;  // draws in an order of its own
      nearest = canvas;
    } else if (auto* group = dynamic_cast<CanvasGroup*>(c.get())) {
      // Nested groups multiply: 0.5 inside 0.5 gives 0.25. A group that ignores its parents starts
      // again from its own alpha.
      if (group->IsActive()) alpha = group->IgnoreParentGroups() ? group->Alpha() : alpha * group->Alpha();
    } else if (auto* mask = dynamic_cast<RectMask2D*>(c.get())) {
      if (mask->IsActive()) {
        const Rect r = mask->CanvasRect();
        clip = clipped ? Intersect(clip, r) : r;
        clipped = true;
      }
    }
  }
  // A second pass, so that a group or mask on this object applies to its graphics whatever the
  // order of the components.
  for (const auto& c : components) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g || !g->IsActive()) continue;
    CanvasRenderer& r = g->GetCanvasRenderer();
    // The number is taken before culling, so a culled graphic leaves a gap and the others keep
    // their depth when it comes or goes.
    UIDrawItem item{g, &r, nearest, sortCanvas, r.GetAlpha() * alpha, false, {}, depth++};
    auto* maskable = dynamic_cast<MaskableGraphic*>(g);
    r.cull = false;
    if (clipped && maskable && maskable->Maskable()) {
      item.clipped = true;
      item.clip = clip;
      r.EnableRectClipping(clip);
      if (RectTransform* rt = g->GetRectTransform()) r.cull = !Overlaps(RectTransformUtility::WorldBounds(*rt), clip);
    } else {
      r.DisableRectClipping();
    }
    // A culled graphic gets -1 and no draw item, but its children are still visited, since they
    // may reach into the clip.
    r.absoluteDepth = r.cull ? -1 : item.depth;
    if (!r.cull) out.push_back(item);
  }
  for (Transform* child : object.GetTransform().Children()) {
    GameObject& go = child->GetGameObject();
    if (go.ActiveSelf() && !go.IsDestroying()) Traverse(go, nearest, sortCanvas, alpha, clipped, clip, depth, out);
  }
}

void UISystem::CollectDrawList(std::vector<UIDrawItem>& out) {
  out.clear();
  for (Canvas* canvas : SortedCanvases()) {
    int depth = 0;
    // A nested canvas that sorts on its own still inherits the groups and masks above it.
    float alpha = 1.0f;
    bool clipped = false;
    Rect clip;
    if (!canvas->IsRootCanvas()) {
      // Starts at the parent, as does the mask loop below: Traverse applies the groups and masks
      // on the canvas's own object, and a group of 0.5 counted twice would give 0.25.
      alpha = CanvasGroup::GroupAlpha(*canvas->GetTransform().Parent());
      for (const Transform* t = canvas->GetTransform().Parent(); t; t = t->Parent()) {
        if (auto* mask = t->GetGameObject().GetComponent<RectMask2D>(); mask && mask->IsActive()) {
          clip = clipped ? Intersect(clip, mask->CanvasRect()) : mask->CanvasRect();
          clipped = true;
        }
      }
    }
    Traverse(canvas->GetGameObject(), canvas, canvas, alpha, clipped, clip, depth, out);
  }
  if (&out != &drawList_) return;  // a caller's own list leaves the kept one as it was
  drawListValid_ = true;
  drawListFrame_ = Engine::CurrentOrNull() ? Time::FrameCount() : -1;
}

// Rebuilt at most once a frame unless a canvas or graphic is added or removed in a way that clears
// the flag. The reference is to the kept list, whose contents the next collection replaces.
const std::vector<UIDrawItem>& UISystem::DrawList() {
  const int64_t frame = Engine::CurrentOrNull() ? Time::FrameCount() : -1;
  if (!drawListValid_ || frame != drawListFrame_) CollectDrawList(drawList_);
  return drawList_;
}

void UISystem::WorldGeometry(const UIDrawItem& item, std::vector<UIDrawVertex>& vertices, std::vector<uint32_t>& indices) {
  WorldVertices(item, vertices);
  indices.clear();
  if (item.renderer && item.graphic) indices = item.renderer->Indices();
}

// Fills positions in world space and final colours, replacing what the vector held. An item
// without a renderer or graphic leaves it empty.
void UISystem::WorldVertices(const UIDrawItem& item, std::vector<UIDrawVertex>& vertices) {
  vertices.clear();
  if (!item.renderer || !item.graphic) return;
  const LocalToWorld m = LocalToWorld::Of(item.graphic->GetTransform());
  const Color tint = item.renderer->GetColor();
  const float alpha = item.alpha;  // the render alpha is in it already
  vertices.reserve(item.renderer->Vertices().size());
  for (const UIVertex& v : item.renderer->Vertices()) {
    const Vector3 p = m.Apply(v.position);
    const Color c = v.color.ToColor();
    // The tint gives only red, green and blue. Its alpha is part of item.alpha, and multiplying it
    // in again would turn 0.5 into 0.25.
    vertices.push_back({{p.x, p.y}, Color32::From({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * alpha}), v.uv0});
  }
}

// ---- events -------------------------------------------------------------------------------

void UISystem::AddEventSystem(EventSystem& es) {
  if (std::find(eventSystems_.begin(), eventSystems_.end(), &es) == eventSystems_.end()) eventSystems_.push_back(&es);
}

void UISystem::RemoveEventSystem(EventSystem& es) { EraseValue(eventSystems_, &es); }

// The one registered first is current; when it is removed, the next in line takes over, and with
// none left input has no receiver.
EventSystem* UISystem::CurrentEventSystem() const { return eventSystems_.empty() ? nullptr : eventSystems_.front(); }

void UISystem::AddRaycaster(GraphicRaycaster& r) {
  if (std::find(raycasters_.begin(), raycasters_.end(), &r) == raycasters_.end()) raycasters_.push_back(&r);
}

void UISystem::RemoveRaycaster(GraphicRaycaster& r) { EraseValue(raycasters_, &r); }

void UISystem::AddSelectable(Selectable& s) {
  if (std::find(selectables_.begin(), selectables_.end(), &s) == selectables_.end()) selectables_.push_back(&s);
}

void UISystem::RemoveSelectable(Selectable& s) { EraseValue(selectables_, &s); }

}  // namespace engine
