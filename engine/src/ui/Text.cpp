/*
 * Draws a string by handing its settings to a TextGenerator and copying the resulting quads into
 * the mesh. Property changes mark the geometry and layout dirty, and measuring uses a second
 * generator so that it does not disturb the drawn one. While enabled, the text listens to its
 * font's atlas, because glyph coordinates go stale when the atlas changes.
 */
#include "engine/ui/Text.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

// The atlas callback captures this object, so it must be removed before the object goes away.
Text::~Text() { StopListening(); }

void Text::Changed() {
  SetVerticesDirty();
  SetLayoutDirty();
}

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed();
}

void Text::SetFont(std::shared_ptr<Font> font) {
  if (font == font_) return;
  // Must precede the assignment below: listenedFont_ is a raw pointer, and replacing font_ may
  // release the last reference to that font.
  StopListening();
  font_ = std::move(font);
  if (IsActive()) Listen();
  SetAllDirty();
}

void Text::SetFontSize(int size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  Changed();
}

void Text::SetLineSpacing(float spacing) {
  if (spacing == lineSpacing_) return;
  lineSpacing_ = spacing;
  Changed();
}

void Text::SetAlignment(TextAnchor anchor) {
  if (anchor == alignment_) return;
  alignment_ = anchor;
  Changed();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode mode) {
  if (mode == horizontalOverflow_) return;
  horizontalOverflow_ = mode;
  Changed();
}

void Text::SetVerticalOverflow(VerticalWrapMode mode) {
  if (mode == verticalOverflow_) return;
  verticalOverflow_ = mode;
  Changed();
}

std::shared_ptr<const Texture> Text::MainTexture() const {
  return font_ && font_->IsValid() ? std::shared_ptr<const Texture>(font_->Atlas()) : nullptr;
}

// Screen canvases rasterise glyphs at their scale factor; world-space text, or text without a
// canvas, uses 1.
float Text::PixelsPerUnit() const {
  const Canvas* canvas = GetCanvas();
  return canvas && canvas->renderMode != RenderMode::WorldSpace ? canvas->ScaleFactor() : 1.0f;
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
  TextGenerationSettings s;
  // Falls back to the default font for this call without storing it.
  s.font = font_ ? font_ : Font::GetDefault();
  s.fontSize = fontSize_;
  s.scaleFactor = PixelsPerUnit();
  s.lineSpacing = lineSpacing_;
  s.textAnchor = alignment_;
  s.horizontalOverflow = horizontalOverflow_;
  s.verticalOverflow = verticalOverflow_;
  s.generationExtents = extents;
  const RectTransform* rt = GetRectTransform();
  s.pivot = rt ? rt->Pivot() : Vector2{0.5f, 0.5f};
  s.color = GetColor();
  return s;
}

void Text::OnPopulateMesh(VertexHelper& mesh) {
  const RectTransform* rt = GetRectTransform();
  const Rect r = rt ? rt->GetRect() : Rect{};
  building_ = true;
  generator_.Populate(text_, GetGenerationSettings({r.width, r.height}));
  building_ = false;
  const auto& v = generator_.Verts();
  // The generator emits four vertices per quad; the bound stops before an incomplete group.
  for (size_t i = 0; i + 3 < v.size(); i += 4) {
    const UIVertex quad[4] = {v[i], v[i + 1], v[i + 2], v[i + 3]};
    mesh.AddUIVertexQuad(quad);
  }
}

// The building_ flag stays false while measuring, so an atlas change caused here still marks the
// drawn mesh for a rebuild.
float Text::PreferredWidth() const {
  return layoutGenerator_.GetPreferredWidth(text_, GetGenerationSettings({0, 0}));
}

// Depends on the current rectangle width, at which the text wraps, so the width has to be settled
// first.
float Text::PreferredHeight() const {
  const RectTransform* rt = GetRectTransform();
  const float width = rt ? rt->GetRect().width : 0.0f;
  return layoutGenerator_.GetPreferredHeight(text_, GetGenerationSettings({width, 0}));
}

void Text::Listen() {
  // An existing registration is kept, which prevents a second listener whose predecessor's id
  // would be lost.
  if (!font_ || listenedFont_) return;
  listenedFont_ = font_.get();
  // Texture coordinates move when the atlas grows; a text being built already has the new ones.
  listenerId_ = font_->AddAtlasListener([this] {
    if (!building_) SetVerticesDirty();
  });
}

void Text::StopListening() {
  if (listenedFont_) listenedFont_->RemoveAtlasListener(listenerId_);
  listenedFont_ = nullptr;
}

void Text::OnEnable() {
  if (!font_) font_ = Font::GetDefault();
  Listen();
  MaskableGraphic::OnEnable();
}

void Text::OnDisable() {
  StopListening();
  MaskableGraphic::OnDisable();
}

}  // namespace engine
