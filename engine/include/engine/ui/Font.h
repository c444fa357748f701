// Fonts: a FreeType face and its glyph atlas (one alpha-only texture shared by every text
// in this font, rows of glyphs packed from the top; it grows in height when full, and texts
// listening to it rebuild, since their texture coordinates move).
//
// Font lookup: the effective default path is the environment variable TAVREL_FONT when set,
// else the font path setting (SetDefaultFontPath), whose default is the packaged CJK font.
// A font that cannot be loaded gives one clear error line naming the path; it then reports
// itself invalid and texts in it draw nothing.
// Thread rules: main thread only, except PrepareDefault and Load (the cache is locked).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ui/Texture.h"

namespace engine {

struct GlyphInfo {
  bool drawable = false;  // has pixels in the atlas
  int x = 0, y = 0;       // atlas position, from the top-left corner
  int width = 0, height = 0;
  int bearingX = 0;       // pen to the left edge
  int bearingY = 0;       // baseline to the top edge
  float advance = 0;      // pen movement, in pixels
};

struct FontMetrics {
  float ascender = 0;   // baseline to the top of the tallest glyphs, pixels
  float descender = 0;  // baseline to the bottom (negative)
  float lineHeight = 0; // baseline to baseline
};

class Font {
 public:
  static constexpr const char* kPackagedFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Loads the font library and opens the default font, as the first text would: for a thread
  // of its own while a program starts, so that its first text does not wait for them. Any
  // thread; a failure is logged once, here.
  static void PrepareDefault();

  static std::string DefaultFontPath();
  static void SetDefaultFontPath(std::string path);
  // The font at the default path (loaded once).
  static std::shared_ptr<Font> GetDefault();
  // The font at this path, loaded once per path; never null (check IsValid).
  static std::shared_ptr<Font> Load(const std::string& path);

  bool IsValid() const { return face_ != nullptr; }
  const std::string& Path() const { return path_; }

  FontMetrics Metrics(int pixelSize);
  // The glyph of a code point at a size, rasterised into the atlas on first use; null when the
  // font is invalid.
  const GlyphInfo* GetGlyph(char32_t codePoint, int pixelSize);

  const std::shared_ptr<Texture>& Atlas() const { return atlas_; }
  // Counts atlas layout changes (growth); texture coordinates taken before a change are stale.
  uint64_t AtlasGeneration() const { return generation_; }
  int AddAtlasListener(std::function<void()> listener);
  void RemoveAtlasListener(int id);

 private:
  explicit Font(std::string path);
  bool SetSize(int pixelSize);
  bool Place(int width, int height, int& x, int& y);

  std::string path_;
  void* face_ = nullptr;  // FT_Face
  int currentSize_ = 0;
  std::unordered_map<uint64_t, GlyphInfo> glyphs_;
  std::unordered_map<int, FontMetrics> metrics_;
  std::shared_ptr<Texture> atlas_;
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
  bool fullReported_ = false;
  uint64_t generation_ = 0;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 1;
};

}  // namespace engine
