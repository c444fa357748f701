#include "ui/UiCopiers.h"

#include <memory>

#include "engine/ui/SceneObjectCopy.h"
#include "ui/GradientUI.h"
#include "ui/GradientUI2.h"
#include "ui/OutlineExtend.h"
#include "ui/TextExtend.h"
#include "ui/UiPerspFx.h"

namespace Tavrel {

void EnsureUiCopiers() {
  static const bool registered = [] {
    using engine::SceneObjectCopy;
    SceneObjectCopy::Register<GradientUI>([](const GradientUI& o, GradientUI& c) {
      c.GradientType = o.GradientType;
      c.Offset = o.Offset;
      c.gradient = o.gradient ? std::make_shared<engine::Gradient>(*o.gradient) : nullptr;
    });
    SceneObjectCopy::Register<GradientUI2>([](const GradientUI2& o, GradientUI2& c) {
      c.SetGradientDir(o.GradientDir());
      c.SetColorArray(o.ColorArray() ? std::make_shared<std::vector<engine::Color32>>(*o.ColorArray()) : nullptr);
    });
    SceneObjectCopy::Register<OutlineExtend>(
        [](const OutlineExtend& o, OutlineExtend& c) { SceneObjectCopy::CopyShadowSettings(o, c); });
    SceneObjectCopy::Register<TextExtend>([](const TextExtend& o, TextExtend& c) {
      c.fSpacing = o.fSpacing;
      c.RowWordCount = o.RowWordCount;
    });
    SceneObjectCopy::Register<UiPerspectiveFx>([](const UiPerspectiveFx& o, UiPerspectiveFx& c) {
      c.subdivision = o.subdivision;
      c.perspectiveScale = o.perspectiveScale;
      c.alwaysRefresh = o.alwaysRefresh;
    });
    return true;
  }();
  (void)registered;
}

}  // namespace Tavrel
