// A text graphic: a UTF-8 text drawn with glyph quads from a font's atlas (the default font
// unless one is set), laid out in the object's rectangle (rows, alignment, line spacing,
// wrapping and truncation; see TextGenerator). Its mesh is one quad of four vertices a
// character. Its preferred width is the unwrapped text, its preferred height the wrapped text.
// Best fit and rich-text tags are not offered: a text is drawn at its font size, tags as typed.
// Thread rules: main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/Layout.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/TextGenerator.h"

namespace engine {

class Font;

class Text : public MaskableGraphic, public ILayoutElement {
 public:
  ~Text() override;

  const std::string& GetText() const { return text_; }
  void SetText(std::string text);
  std::shared_ptr<Font> GetFont() const { return font_; }
  void SetFont(std::shared_ptr<Font> font);
  int FontSize() const { return fontSize_; }
  void SetFontSize(int size);
  float LineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float spacing);
  TextAnchor Alignment() const { return alignment_; }
  void SetAlignment(TextAnchor anchor);
  HorizontalWrapMode HorizontalOverflow() const { return horizontalOverflow_; }
  void SetHorizontalOverflow(HorizontalWrapMode mode);
  VerticalWrapMode VerticalOverflow() const { return verticalOverflow_; }
  void SetVerticalOverflow(VerticalWrapMode mode);

  std::shared_ptr<const Texture> MainTexture() const override;
  // The layout of the last mesh build (caret positions, rows).
  const TextGenerator& CachedTextGenerator() const { return generator_; }
  TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
  // Canvas scale the glyphs are rasterised for.
  float PixelsPerUnit() const;

  float PreferredWidth() const override;
  float PreferredHeight() const override;

  void OnEnable() override;
  void OnDisable() override;
  void OnCanvasScaleChanged() override { SetVerticesDirty(); }

 protected:
  void OnPopulateMesh(VertexHelper& mesh) override;

 private:
  void Changed();
  void Listen();
  void StopListening();

  std::string text_;
  std::shared_ptr<Font> font_;
  int fontSize_ = 14;
  float lineSpacing_ = 1.0f;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
  TextGenerator generator_;
  mutable TextGenerator layoutGenerator_;
  Font* listenedFont_ = nullptr;
  int listenerId_ = 0;
  bool building_ = false;
};

}  // namespace engine
