// The one drawing function of the window and PNG backends: clears an SDL renderer's target
// and draws every graphic of the UI toolkit's draw list in order, each as vertex-coloured,
// optionally textured triangles (SDL_RenderGeometry) with alpha blending, clipped to its
// rectangle mask. Canvas space (y up, origin lower-left) is turned into target pixels (y down)
// over a screen of the given height; texture coordinates are flipped the same way.
//
// Textures are uploaded once and kept per toolkit texture: uploaded again only when its
// version changes, made anew when its size changes (a glyph atlas that grew), and released
// once nothing holds the toolkit texture any more. Alpha-only textures (glyph atlases) are
// drawn as white with their alpha.
// Thread rules: main thread only; the renderer must outlive the drawer.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class Texture;
class UISystem;
struct UIDrawItem;
struct UIDrawVertex;

class CanvasDrawer {
 public:
  struct Stats {
    uint64_t items = 0;        // graphics drawn
    uint64_t uploads = 0;      // texture pixel uploads
    uint64_t creations = 0;    // device textures made
    uint64_t failures = 0;     // draws or uploads the renderer refused
  };

  explicit CanvasDrawer(SDL_Renderer* renderer);
  ~CanvasDrawer();
  CanvasDrawer(const CanvasDrawer&) = delete;
  CanvasDrawer& operator=(const CanvasDrawer&) = delete;

  // What the target is cleared to before the canvases are drawn.
  Color clearColor{0, 0, 0, 1};

  // Clears the target and draws the UI system's canvases (only the clear when `ui` is null)
  // over a screen `screenHeight` pixels high.
  void DrawFrame(UISystem* ui, int screenHeight);

  const Stats& GetStats() const { return stats_; }
  // Device textures held now.
  size_t CachedTextures() const { return cache_.size(); }

 private:
  struct Cached {
    std::weak_ptr<const Texture> source;
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
    int width = 0, height = 0;
  };
  SDL_Texture* TextureFor(const std::shared_ptr<const Texture>& texture);
  void Upload(const Texture& source, Cached& entry);
  void DropExpired();
  void Failed(const char* what);
  // Cuts the textured triangles of the item in sdlVertices_/sdlIndices_ that SDL's software
  // renderer cannot draw in one piece.
  void SplitLargeTriangles();

  SDL_Renderer* renderer_;
  std::unordered_map<const Texture*, Cached> cache_;
  std::vector<uint8_t> staging_;
  // Per-frame lists, kept so their storage is reused.
  std::vector<UIDrawItem> items_;
  std::vector<UIDrawVertex> vertices_;
  std::vector<SDL_Vertex> sdlVertices_;
  std::vector<int> sdlIndices_;
  std::vector<int> split_;
  Stats stats_;
  bool failureReported_ = false;
};

}  // namespace engine
