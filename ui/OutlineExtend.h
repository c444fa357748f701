// The toolkit's outline mesh effect, starting invisible: at its start the outline colour
// becomes fully transparent and the graphic's render colour fades (red, green and blue only)
// to white over 0.1 s of scaled time. The outline is still built and shows once someone gives
// it a colour.
// Thread rules: main thread only.
#pragma once

#include "engine/ui/Shadow.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class OutlineExtend : public engine::Outline {
 public:
  OutlineExtend() { EnsureUiCopiers(); }
  static constexpr float kFadeSeconds = 0.1f;

  void Start() override;
};

}  // namespace Tavrel
