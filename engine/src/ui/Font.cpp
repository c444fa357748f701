/*
 * Opens font files through FreeType and draws glyphs on demand into one alpha texture per font.
 * Load hands out one shared Font per path; GetGlyph answers from its cache and on a miss sets the
 * size, renders, finds room with Place and copies the pixels in. If the face could not be opened,
 * face_ stays null, GetGlyph returns null and Metrics falls back to numbers made from the pixel
 * size. When the atlas grows, generation_ rises and the listeners are called, since texture
 * coordinates worked out from the old height no longer fit.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

#include "engine/Log.h"
#include "engine/SharedLibrary.h"

namespace engine {

namespace {

constexpr int kAtlasWidth = 1024;
// The width stays fixed; the height doubles from 256 when glyphs run out of room, at most five
// times, up to 8192.
constexpr int kAtlasStartHeight = 256;
constexpr int kAtlasMaxHeight = 8192;
constexpr int kMaxPixelSize = 512;

// FreeType is loaded when the first font is opened, not at every start: a run reaches the game
// layer's Start before any text needs a glyph.
#define TAVREL_FREETYPE_FUNCTIONS(X) X(FT_Init_FreeType) X(FT_New_Face) X(FT_Done_Face) X(FT_Set_Pixel_Sizes) X(FT_Load_Char)
struct FreeTypeApi {
  TAVREL_FREETYPE_FUNCTIONS(TAVREL_ENTRY_POINT)
};
const FreeTypeApi& FreeType() { TAVREL_LOAD_ENTRY_POINTS(FreeTypeApi, TAVREL_FREETYPE_FUNCTIONS, "libfreetype.so.6"); }

FT_Library Library() {
  // Runs once: a failed start is kept as null too, so it is logged a single time and later fonts
  // open no face.
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    try {
      if (FreeType().FT_Init_FreeType(&lib) == 0) return lib;
      Debug::LogError("the font library could not start; texts draw nothing");
    } catch (const std::exception& e) {
      Debug::LogError(std::string("the font library could not be loaded (") + e.what() + "); texts draw nothing");
    }
    return static_cast<FT_Library>(nullptr);
  }();
  return library;
}

std::string& PathSetting() {
  static std::string path = Font::kPackagedFontPath;
  return path;
}

std::mutex& CacheLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, std::shared_ptr<Font>>& Cache() {
  static std::map<std::string, std::shared_ptr<Font>> cache;
  return cache;
}

FT_Face Face(void* f) { return static_cast<FT_Face>(f); }

}  // namespace

void Font::PrepareDefault() { GetDefault(); }

std::string Font::DefaultFontPath() {
  // The variable wins over a path given to SetDefaultFontPath; an empty one counts as not set.
  if (const char* env = std::getenv("TAVREL_FONT"); env && *env) return env;
  return PathSetting();
}

void Font::SetDefaultFontPath(std::string path) { PathSetting() = std::move(path); }

std::shared_ptr<Font> Font::GetDefault() { return Load(DefaultFontPath()); }

std::shared_ptr<Font> Font::Load(const std::string& path) {
  std::lock_guard<std::mutex> guard(CacheLock());
  auto& cache = Cache();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  auto font = std::shared_ptr<Font>(new Font(path));
  // A font whose file failed to open is cached as well, so the error is logged once per path and
  // the file is not tried again.
  cache.emplace(path, font);
  return font;
}

Font::Font(std::string path) : path_(std::move(path)), atlas_(std::make_shared<Texture>(kAtlasWidth, kAtlasStartHeight, TextureFormat::Alpha8)) {
  atlas_->name = "font atlas " + path_;
  FT_Library lib = Library();
  if (!lib) return;
  FT_Face face = nullptr;
  const FT_Error err = FreeType().FT_New_Face(lib, path_.c_str(), 0, &face);
  if (err != 0) {
    Debug::LogError("font \"" + path_ + "\" could not be loaded (FreeType error " + std::to_string(err) +
                    "); texts in it draw nothing. Set TAVREL_FONT to a TrueType or OpenType font file.");
    return;
  }
  face_ = face;
}

Font::~Font() {
  if (face_) FreeType().FT_Done_Face(Face(face_));
}

bool Font::SetSize(int pixelSize) {
  if (!face_) return false;
  if (pixelSize == currentSize_) return true;
  if (FreeType().FT_Set_Pixel_Sizes(Face(face_), 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
  currentSize_ = pixelSize;
  return true;
}

FontMetrics Font::Metrics(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  if (auto it = metrics_.find(pixelSize); it != metrics_.end()) return it->second;
  FontMetrics m;
  if (SetSize(pixelSize)) {
    // FreeType gives these in 64ths of a pixel: 1184 is 18.5.
    const FT_Size_Metrics& sm = Face(face_)->size->metrics;
    m.ascender = static_cast<float>(sm.ascender) / 64.0f;
    m.descender = static_cast<float>(sm.descender) / 64.0f;
    m.lineHeight = static_cast<float>(sm.height) / 64.0f;
    if (m.lineHeight <= 0) m.lineHeight = m.ascender - m.descender;
  } else {
    m = {static_cast<float>(pixelSize), 0, static_cast<float>(pixelSize)};
  }
  metrics_.emplace(pixelSize, m);
  return m;
}

bool Font::Place(int width, int height, int& x, int& y) {
  constexpr int pad = 1;
  if (width + 2 * pad > kAtlasWidth) return false;
  // Glyphs fill shelves from left to right, one pixel apart: at shelfX_ 1, a width of 10 moves it
  // to 12. When the row is full, the next shelf starts below the tallest glyph on this one.
  if (shelfX_ + width + pad > kAtlasWidth) {
    shelfY_ += shelfHeight_ + pad;
    shelfX_ = pad;
    shelfHeight_ = 0;
  }
  while (shelfY_ + height + pad > atlas_->Height()) {
    if (atlas_->Height() >= kAtlasMaxHeight) return false;
    atlas_->ResizeHeight(std::min(kAtlasMaxHeight, atlas_->Height() * 2));
    ++generation_;
    // Calls go over a copy, so a listener may add or remove listeners without upsetting the loop.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) listener();
  }
  x = shelfX_;
  y = shelfY_;
  shelfX_ += width + pad;
  shelfHeight_ = std::max(shelfHeight_, height);
  return true;
}

const GlyphInfo* Font::GetGlyph(char32_t codePoint, int pixelSize) {
  if (!face_) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  // The size is at most 512 and fits the low 16 bits, so no two pairs share a key: 'A' (65) at 32
  // gives 65 * 65536 + 32 = 4259872.
  const uint64_t key = (static_cast<uint64_t>(codePoint) << 16) | static_cast<uint64_t>(pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

  GlyphInfo info;
  FT_Face face = Face(face_);
  if (SetSize(pixelSize) && FreeType().FT_Load_Char(face, codePoint, FT_LOAD_RENDER) == 0) {
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    info.advance = static_cast<float>(slot->advance.x) / 64.0f;
    info.bearingX = slot->bitmap_left;
    info.bearingY = slot->bitmap_top;
    info.width = static_cast<int>(bm.width);
    info.height = static_cast<int>(bm.rows);
    if (info.width > 0 && info.height > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      int x = 0, y = 0;
      if (Place(info.width, info.height, x, y)) {
        for (int row = 0; row < info.height; ++row) {
          // Rows of the bitmap lie pitch bytes apart, which can be more than the width, so they
          // are copied one by one.
          const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
          std::memcpy(atlas_->Row(y + row) + x, src, static_cast<size_t>(info.width));
        }
        atlas_->MarkChanged();
        info.x = x;
        info.y = y;
        info.drawable = true;
      } else if (!fullReported_) {
        fullReported_ = true;
        Debug::LogError("font atlas of \"" + path_ + "\" is full; further glyphs are not drawn");
      }
    }
  }
  // Blank and failed glyphs are stored too, so a space keeps its advance and a failure is not
  // tried again.
  return &glyphs_.emplace(key, info).first->second;
}

int Font::AddAtlasListener(std::function<void()> listener) {
  const int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void Font::RemoveAtlasListener(int id) { listeners_.erase(id); }

}  // namespace engine
