// A plain graphic: draws its rectangle in its colour, as the toolkit's maskable graphic does,
// and can be a pointer target.
// Thread rules: main thread only.
#pragma once

#include "engine/ui/MaskableGraphic.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class GraphicExtend : public engine::MaskableGraphic {
 public:
  GraphicExtend() { EnsureUiCopiers(); }
  ~GraphicExtend() override;
};

}  // namespace Tavrel
