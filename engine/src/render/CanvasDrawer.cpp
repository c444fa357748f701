#include "engine/render/CanvasDrawer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "SdlApi.h"
#include "engine/Log.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Texture.h"
#include "engine/ui/UISystem.h"

namespace engine {

CanvasDrawer::CanvasDrawer(SDL_Renderer* renderer) : renderer_(renderer) {}

CanvasDrawer::~CanvasDrawer() {
  for (auto& [key, entry] : cache_) SDL_DestroyTexture(entry.texture);
}

void CanvasDrawer::Failed(const char* what) {
  ++stats_.failures;
  if (failureReported_) return;
  failureReported_ = true;  // one line, not one a frame
  Debug::LogError(std::string("render: ") + what + " failed: " + SDL_GetError());
}

void CanvasDrawer::DropExpired() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.source.expired()) {
      SDL_DestroyTexture(it->second.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {

// SDL's software renderer samples a texture side shorter than 4 pixels as if it had one
// pixel; such sides are uploaded with every pixel repeated (same look when sampled).
int Repeat(int side) { return side < 4 ? (4 + side - 1) / side : 1; }

// SDL's software renderer overflows its fixed-point sums on a textured triangle this large
// (a full-screen 1280x720 picture drawn as two triangles) and reads outside the texture;
// such triangles are cut into quarters, which draw the same pixels, until each is small.
constexpr float kLargestSide = 256.0f;

SDL_Vertex Midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
  const auto mid = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
  return {{(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
          {mid(a.color.r, b.color.r), mid(a.color.g, b.color.g), mid(a.color.b, b.color.b), mid(a.color.a, b.color.a)},
          {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

// Appends triangle (a, b, c) to `out`, in quarters (in order, so overlaps blend as before)
// while it is larger than kLargestSide; new corners are added to `vertices`.
void AddSplit(std::vector<SDL_Vertex>& vertices, int a, int b, int c, std::vector<int>& out, int depth = 0) {
  const SDL_FPoint pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
  const float w = std::max({pa.x, pb.x, pc.x}) - std::min({pa.x, pb.x, pc.x});
  const float h = std::max({pa.y, pb.y, pc.y}) - std::min({pa.y, pb.y, pc.y});
  if ((w <= kLargestSide && h <= kLargestSide) || depth >= 8) {
    out.insert(out.end(), {a, b, c});
    return;
  }
  const int ab = static_cast<int>(vertices.size());
  vertices.push_back(Midpoint(vertices[a], vertices[b]));
  vertices.push_back(Midpoint(vertices[b], vertices[c]));
  vertices.push_back(Midpoint(vertices[c], vertices[a]));
  const int bc = ab + 1, ca = ab + 2;
  AddSplit(vertices, a, ab, ca, out, depth + 1);
  AddSplit(vertices, ab, b, bc, out, depth + 1);
  AddSplit(vertices, ca, bc, c, out, depth + 1);
  AddSplit(vertices, ab, bc, ca, out, depth + 1);
}

}  // namespace

void CanvasDrawer::SplitLargeTriangles() {
  split_.clear();
  for (size_t i = 0; i + 2 < sdlIndices_.size(); i += 3) AddSplit(sdlVertices_, sdlIndices_[i], sdlIndices_[i + 1], sdlIndices_[i + 2], split_);
  sdlIndices_.swap(split_);
}

void CanvasDrawer::Upload(const Texture& source, Cached& entry) {
  const int w = source.Width(), h = source.Height();
  const int rx = Repeat(w), ry = Repeat(h);
  const bool alpha = source.Format() == TextureFormat::Alpha8;
  const uint8_t* pixels = source.Pixels().data();
  if (alpha || rx > 1 || ry > 1) {
    // Alpha-only textures become white with their alpha, so vertex colours tint glyphs.
    const int dw = w * rx, dh = h * ry;
    staging_.resize(static_cast<size_t>(dw) * dh * 4);
    for (int y = 0; y < dh; ++y) {
      const uint8_t* row = pixels + static_cast<size_t>(y / ry) * w * source.BytesPerPixel();
      uint8_t* out = staging_.data() + static_cast<size_t>(y) * dw * 4;
      for (int x = 0; x < dw; ++x, out += 4) {
        if (alpha) {
          out[0] = out[1] = out[2] = 255;
          out[3] = row[x / rx];
        } else {
          std::copy_n(row + (x / rx) * 4, 4, out);
        }
      }
    }
    pixels = staging_.data();
  }
  if (SDL_UpdateTexture(entry.texture, nullptr, pixels, w * rx * 4) != 0) {
    Failed("texture upload");
    return;
  }
  entry.version = source.Version();
  ++stats_.uploads;
}

SDL_Texture* CanvasDrawer::TextureFor(const std::shared_ptr<const Texture>& texture) {
  if (!texture) return nullptr;
  auto it = cache_.find(texture.get());
  // An entry whose texture died and whose address was reused belongs to the old one; one of
  // another size is made anew.
  if (it != cache_.end() && (it->second.source.lock() != texture || it->second.width != texture->Width() ||
                             it->second.height != texture->Height())) {
    SDL_DestroyTexture(it->second.texture);
    cache_.erase(it);
    it = cache_.end();
  }
  if (it == cache_.end()) {
    SDL_Texture* made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                          texture->Width() * Repeat(texture->Width()), texture->Height() * Repeat(texture->Height()));
    if (!made) {
      Failed("texture creation");
      return nullptr;
    }
    ++stats_.creations;
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    // Glyphs are drawn at their own size: sharp sampling; pictures are smoothed when scaled.
    SDL_SetTextureScaleMode(made, texture->Format() == TextureFormat::Alpha8 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    Cached entry;
    entry.source = texture;
    entry.texture = made;
    entry.width = texture->Width();
    entry.height = texture->Height();
    it = cache_.emplace(texture.get(), entry).first;
  }
  if (it->second.version != texture->Version()) Upload(*texture, it->second);
  return it->second.texture;
}

void CanvasDrawer::DrawFrame(UISystem* ui, int screenHeight) {
  const Color32 clear = Color32::From(clearColor);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderClear(renderer_);
  DropExpired();
  if (!ui) return;
  // Untextured geometry blends by the renderer's draw mode.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  ui->CollectDrawList(items_);
  const float height = static_cast<float>(screenHeight);
  bool clipping = false;
  for (const UIDrawItem& item : items_) {
    UISystem::WorldVertices(item, vertices_);
    if (vertices_.empty() || item.renderer->Indices().empty()) continue;
    sdlVertices_.resize(vertices_.size());
    for (size_t i = 0; i < vertices_.size(); ++i) {
      const UIDrawVertex& v = vertices_[i];
      sdlVertices_[i].position = {v.position.x, height - v.position.y};
      sdlVertices_[i].color = {v.color.r, v.color.g, v.color.b, v.color.a};
      sdlVertices_[i].tex_coord = {v.uv.x, 1.0f - v.uv.y};
    }
    sdlIndices_.assign(item.renderer->Indices().begin(), item.renderer->Indices().end());

    if (item.clipped) {
      // Whole pixels that the clip rectangle touches, in target rows from the top.
      const int x0 = static_cast<int>(std::floor(item.clip.x));
      const int x1 = static_cast<int>(std::ceil(item.clip.XMax()));
      const int y0 = static_cast<int>(std::floor(height - item.clip.YMax()));
      const int y1 = static_cast<int>(std::ceil(height - item.clip.y));
      if (x1 <= x0 || y1 <= y0) continue;  // nothing of it can show
      const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
      SDL_RenderSetClipRect(renderer_, &rect);
      clipping = true;
    } else if (clipping) {
      SDL_RenderSetClipRect(renderer_, nullptr);
      clipping = false;
    }

    SDL_Texture* texture = nullptr;
    if (item.renderer && item.renderer->GetTexture()) {
      texture = TextureFor(item.renderer->GetTexture());
      if (!texture) continue;
      SplitLargeTriangles();
    }
    if (SDL_RenderGeometry(renderer_, texture, sdlVertices_.data(), static_cast<int>(sdlVertices_.size()),
                           sdlIndices_.data(), static_cast<int>(sdlIndices_.size())) != 0) {
      Failed("drawing a mesh");
      continue;
    }
    ++stats_.items;
  }
  if (clipping) SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace engine
