// A mesh modifier for UI texts that widens the letter spacing: each glyph quad moves sideways
// by fSpacing times its position in its row (rows of RowWordCount glyphs), and centred or
// right-aligned text moves back by half or all of the widening of the whole text, so that it
// stays centred or right-aligned. fSpacing 0 switches it off; a negative value draws glyphs
// closer. Without a UI text on its object the mesh is left as built (a warning says so once).
// Thread rules: main thread only; ModifyMesh runs inside the UI rebuild.
#pragma once

#include <cstdint>

#include "engine/Object.h"
#include "engine/ui/IMeshModifier.h"
#include "engine/ui/Text.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class TextExtend : public engine::BaseMeshEffect {
 public:
  TextExtend() { EnsureUiCopiers(); }
  enum class HorizontalAligmentType : int32_t { Left = 0, Center = 1, Right = 2 };

  float fSpacing = 3;
  int32_t RowWordCount = 20;

  void ModifyMesh(engine::VertexHelper& mesh) override;

 private:
  engine::Handle<engine::Text> _text;
  bool _warnedNoText = false;
};

}  // namespace Tavrel
