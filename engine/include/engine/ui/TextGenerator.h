// Lays a text out in a box: rows broken at the box width (after spaces, around CJK characters,
// or inside a word too long for a row), aligned by one of nine anchors, rows spaced by the
// font's line height times the line spacing, rows that do not fit the height dropped when
// truncating. Produces one quad of four vertices a character (upper-left, upper-right,
// lower-right, lower-left; spaces give an empty quad), the caret positions of the characters
// and the rows. Coordinates are the box's local space, the pivot at the origin.
// Glyphs are rasterised at the font size times the scale factor (the canvas scale) and the
// layout is given back in canvas units.
// Thread rules: main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/UIVertex.h"

namespace engine {

class Font;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextGenerationSettings {
  std::shared_ptr<Font> font;
  int fontSize = 14;
  float scaleFactor = 1.0f;
  float lineSpacing = 1.0f;
  TextAnchor textAnchor = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  Vector2 generationExtents{100, 100};
  Vector2 pivot{0.5f, 0.5f};
  Color color = Color::White();
};

// Where the caret stands before one character: x at its left edge, y at its row's top.
struct UICharInfo {
  Vector2 cursorPos;
  float charWidth = 0;
  int line = 0;
};

struct UILineInfo {
  int startCharIdx = 0;
  float height = 0;  // the font's line height
  float topY = 0;
};

class TextGenerator {
 public:
  // Lays the text out; false (and nothing generated) when the font is missing or invalid.
  bool Populate(const std::string& text, const TextGenerationSettings& settings);

  // Four a drawn character (characters of dropped rows have none).
  const std::vector<UIVertex>& Verts() const { return verts_; }
  // One per code point of the text, and one more for the caret after the last.
  const std::vector<UICharInfo>& Characters() const { return chars_; }
  // Every row, dropped ones included.
  const std::vector<UILineInfo>& Lines() const { return lines_; }
  int LineCount() const { return static_cast<int>(lines_.size()); }
  int VisibleLineCount() const { return visibleLines_; }
  // The widest row and the height of all rows.
  float Width() const { return width_; }
  float Height() const { return height_; }

  // The text's natural size: its widest row unwrapped, and the height of its rows wrapped at
  // the settings' width.
  float GetPreferredWidth(const std::string& text, const TextGenerationSettings& settings);
  float GetPreferredHeight(const std::string& text, const TextGenerationSettings& settings);

 private:
  std::vector<UIVertex> verts_;
  std::vector<UICharInfo> chars_;
  std::vector<UILineInfo> lines_;
  int visibleLines_ = 0;
  float width_ = 0;
  float height_ = 0;
};

}  // namespace engine
