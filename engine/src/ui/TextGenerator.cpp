/*
 * Lays out text as positioned glyph quads, along with character, line and size data. Populate
 * loads the glyphs, breaks the text into rows, decides how many rows fit, aligns the block around
 * the pivot and emits four vertices per shown glyph. The preferred-size functions run the same
 * layout with changed settings and read back its width or height, so they overwrite the previous
 * results.
 */
#include "engine/ui/TextGenerator.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

// 0x3000 is also in the IsCjk range, but the wrapping test checks for spaces first, so it does not
// start a new row.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Characters a row may break before or after: CJK scripts, kana, full-width forms.
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// For a wrapped row the next one begins at end; after a newline it begins at end + 1.
struct Row {
  size_t begin, end;  // [begin, end) of code points, the breaking newline excluded
  float width;        // trailing spaces excluded
};

}  // namespace

bool TextGenerator::Populate(const std::string& text, const TextGenerationSettings& s) {
  verts_.clear();
  chars_.clear();
  lines_.clear();
  visibleLines_ = 0;
  width_ = height_ = 0;
  Font* font = s.font.get();
  if (!font || !font->IsValid()) return false;

  const float scale = s.scaleFactor > 0 ? s.scaleFactor : 1.0f;
  // Glyphs are rasterised at the scaled size and measured back in layout units. Size 14 at scale
  // 1.5 uses 21 pixels, and an advance of 12 pixels becomes 8 units.
  const int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(s.fontSize) * scale)));
  const float unit = 1.0f / scale;
  const FontMetrics metrics = font->Metrics(pixelSize);
  const float ascender = metrics.ascender * unit;
  const float lineHeight = metrics.lineHeight * unit;
  const float rowStep = lineHeight * s.lineSpacing;

  const std::u32string cps = utf8::Decode(text);
  // First every glyph, so the atlas no longer moves while texture coordinates are taken.
  std::vector<const GlyphInfo*> glyphs(cps.size(), nullptr);
  for (size_t i = 0; i < cps.size(); ++i)
    if (cps[i] != U'\n') glyphs[i] = font->GetGlyph(cps[i], pixelSize);
  auto advance = [&](size_t i) { return glyphs[i] ? glyphs[i]->advance * unit : 0.0f; };

  // Rows.
  const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  const float maxWidth = s.generationExtents.x;
  std::vector<Row> rows;
  size_t begin = 0;
  auto widthOf = [&](size_t b, size_t e) {
    while (e > b && IsSpace(cps[e - 1])) --e;
    float w = 0;
    for (size_t i = b; i < e; ++i) w += advance(i);
    return w;
  };
  float pen = 0;
  size_t lastBreak = 0;  // a row may end before this index (0: none yet)
  for (size_t i = 0; i < cps.size(); ++i) {
    const char32_t c = cps[i];
    if (c == U'\n') {
      rows.push_back({begin, i, widthOf(begin, i)});
      begin = i + 1;
      pen = 0;
      lastBreak = 0;
      continue;
    }
    // Requiring i > begin leaves at least one character in a row, however narrow the box. Spaces
    // do not trigger a wrap and may hang past the edge.
    if (wrap && i > begin && !IsSpace(c)) {
      if (IsCjk(c)) lastBreak = i;
      if (pen + advance(i) > maxWidth + 1e-3f) {
        // Breaks at the last opportunity, or inside the word if there was none. With advances of
        // 10 and a width of 50, "abc def" overflows at e, so the cut falls before d and both rows
        // are 30 wide.
        const size_t cut = lastBreak > begin ? lastBreak : i;
        rows.push_back({begin, cut, widthOf(begin, cut)});
        begin = cut;
        pen = 0;
        // Characters after the cut move to the new row, so their widths are added up again.
        for (size_t k = begin; k < i; ++k) pen += advance(k);
        lastBreak = 0;
      }
    }
    pen += advance(i);
    if (IsSpace(c) || IsCjk(c)) lastBreak = i + 1;
  }
  // Added unconditionally, so empty text has one row and a final newline leaves an empty row for
  // the caret.
  rows.push_back({begin, cps.size(), widthOf(begin, cps.size())});

  // Rows that fit.
  const float boxHeight = s.generationExtents.y;
  // With a line height and row step of 20 in a box 50 high, rows need 20, 40 and 60, so two are
  // visible.
  size_t visible = rows.size();
  if (s.verticalOverflow == VerticalWrapMode::Truncate) {
    visible = 0;
    while (visible < rows.size() && rowStep * static_cast<float>(visible) + lineHeight <= boxHeight + 1e-3f) ++visible;
  }
  // Taking at least 1 before subtracting keeps the unsigned count from wrapping round when no row
  // fits.
  const float blockHeight = rowStep * static_cast<float>(std::max<size_t>(visible, 1) - 1) + lineHeight;

  // Relies on the anchor values running row by row: 5 gives column 2 and band 1, which is right
  // and middle.
  const int anchor = static_cast<int>(s.textAnchor);
  const int column = anchor % 3;  // left, centre, right
  const int band = anchor / 3;    // upper, middle, lower
  const float boxLeft = -s.pivot.x * s.generationExtents.x;
  const float boxTop = (1.0f - s.pivot.y) * boxHeight;
  float top = boxTop;
  if (band == 1) top = boxTop - (boxHeight - blockHeight) * 0.5f;
  if (band == 2) top = boxTop - (boxHeight - blockHeight);

  const Vector2 atlasSize{static_cast<float>(font->Atlas()->Width()), static_cast<float>(font->Atlas()->Height())};
  const Color32 color = Color32::From(s.color);
  // The extra entry holds the caret position after the last character.
  chars_.resize(cps.size() + 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    const float rowTop = top - rowStep * static_cast<float>(r);
    lines_.push_back({static_cast<int>(row.begin), lineHeight, rowTop});
    float x = boxLeft;
    if (column == 1) x = boxLeft + (s.generationExtents.x - row.width) * 0.5f;
    if (column == 2) x = boxLeft + s.generationExtents.x - row.width;
    const float baseline = rowTop - ascender;
    const bool shown = r < visible;
    const size_t end = r + 1 < rows.size() ? rows[r + 1].begin : cps.size() + 1;
    for (size_t i = row.begin; i < end && i < chars_.size(); ++i) {
      // Rows that are cut off still get character and line entries, though no vertices.
      chars_[i] = {{x, rowTop}, i < row.end ? advance(i) : 0.0f, static_cast<int>(r)};
      if (i >= row.end) continue;  // the newline ending the row, or the caret after the text
      const GlyphInfo* g = glyphs[i];
      if (shown && g) {
        const float gx = x + static_cast<float>(g->bearingX) * unit;
        const float gt = baseline + static_cast<float>(g->bearingY) * unit;
        const float gw = static_cast<float>(g->width) * unit, gh = static_cast<float>(g->height) * unit;
        Vector2 uvMin{}, uvMax{};
        if (g->drawable) {
          // Glyph rows count from the top of the atlas but v runs from the bottom, hence the flip.
          // In an atlas 256 high, a glyph at y 0 with height 64 spans v from 0.75 to 1.
          uvMin = {static_cast<float>(g->x) / atlasSize.x, 1.0f - static_cast<float>(g->y + g->height) / atlasSize.y};
          uvMax = {static_cast<float>(g->x + g->width) / atlasSize.x, 1.0f - static_cast<float>(g->y) / atlasSize.y};
        }
        // A glyph with nothing to draw still gets a quad of zero size, which keeps four vertices
        // for it.
        const bool empty = !g->drawable;
        const float right = empty ? gx : gx + gw, bottom = empty ? gt : gt - gh;
        UIVertex v = UIVertex::Simple();
        v.color = color;
        auto corner = [&](float px, float py, float u, float w) {
          v.position = {px, py, 0};
          v.uv0 = {u, w};
          verts_.push_back(v);
        };
        corner(gx, gt, uvMin.x, uvMax.y);
        corner(right, gt, uvMax.x, uvMax.y);
        corner(right, bottom, uvMax.x, uvMin.y);
        corner(gx, bottom, uvMin.x, uvMin.y);
      }
      x += advance(i);
    }
    if (shown) width_ = std::max(width_, row.width);
  }
  visibleLines_ = static_cast<int>(visible);
  height_ = visible == 0 ? 0 : blockHeight;
  return true;
}

// Wrapping is switched off, so the result is the longest line between newlines, without trailing
// spaces.
float TextGenerator::GetPreferredWidth(const std::string& text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.textAnchor = TextAnchor::UpperLeft;
  if (!Populate(text, s)) return 0;
  return width_;
}

// Horizontal wrapping is kept as requested, so the height depends on the width in
// generationExtents.
float TextGenerator::GetPreferredHeight(const std::string& text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.textAnchor = TextAnchor::UpperLeft;
  if (!Populate(text, s)) return 0;
  return height_;
}

}  // namespace engine
