/*
 * Moves the quads of a UI text's mesh sideways while the text is rebuilt, four vertices per glyph.
 * The text component is kept after the first successful lookup, but its alignment is read on each
 * run, so a new anchor counts from the next rebuild. A quad's shift is its column times the
 * spacing, less one correction shared by the whole mesh.
 */
#include "ui/TextExtend.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "engine/ui/VertexHelper.h"

namespace Tavrel {

namespace {

TextExtend::HorizontalAligmentType HorizontalOf(engine::TextAnchor anchor) {
  using engine::TextAnchor;
  switch (anchor) {
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter: return TextExtend::HorizontalAligmentType::Center;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight: return TextExtend::HorizontalAligmentType::Right;
    default: return TextExtend::HorizontalAligmentType::Left;
  }
}

}  // namespace

void TextExtend::ModifyMesh(engine::VertexHelper& mesh) {
  if (!IsActive() || mesh.CurrentVertCount() < 4 || fSpacing == 0) return;
  // Looked up once: a component search per rebuild costs as much as the spacing itself.
  if (!_text) _text = GetComponent<engine::Text>();
  const engine::Text* text = _text.Get();
  if (!text) {
    if (!_warnedNoText)
      engine::Debug::LogWarning("TextExtend on \"" + ObjectName() + "\" finds no UI text; the mesh is left as built");
    _warnedNoText = true;
    return;
  }
  const HorizontalAligmentType align = HorizontalOf(text->Alignment());
  // Integer division: vertices after the last full quad are not reached below and keep their
  // places.
  const int glyphs = mesh.CurrentVertCount() / 4;
  // Five glyphs have four gaps, so at spacing 3 total is 12 and half is 6.
  const float total = fSpacing * static_cast<float>(glyphs - 1);
  const float half = total * 0.5f;
  engine::UIVertex v;
  for (int i = 0; i < glyphs; ++i) {
    // Row count 0 means one endless row; the test also keeps the modulo from dividing by zero.
    const int column = RowWordCount == 0 ? i : i % RowWordCount;
    float shift = fSpacing * static_cast<float>(column);
    if (align == HorizontalAligmentType::Center) shift -= half;
    if (align == HorizontalAligmentType::Right) shift -= total;
    for (int k = i * 4; k < i * 4 + 4; ++k) {
      mesh.PopulateUIVertex(v, k);
      v.position.x += shift;
      mesh.SetUIVertex(v, k);
    }
  }
}

}  // namespace Tavrel
