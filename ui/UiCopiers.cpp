/*
 * Registers a copier with the engine's SceneObjectCopy for each of the app's interface components.
 * A copier has up to two steps: the first copies plain settings, the second also gets a map from
 * original to copied objects and deals with references. Extended controls are registered on top of
 * their engine control, so just what the extension adds is handled here.
 */
#include "ui/UiCopiers.h"

#include <memory>

#include "engine/ui/SceneObjectCopy.h"
#include "ui/ButtonExtend.h"
#include "ui/ButtonExtend2.h"
#include "ui/CanvasGroupNew.h"
#include "ui/CustomEFParent.h"
#include "ui/EFDelay.h"
#include "ui/EFRotate.h"
#include "ui/GradientUI.h"
#include "ui/GradientUI2.h"
#include "ui/GraphicExtend.h"
#include "ui/InputFieldEx.h"
#include "ui/OutlineExtend.h"
#include "ui/SliderExtend.h"
#include "ui/TextExtend.h"
#include "ui/ToggleExtend.h"
#include "ui/UI_InterfaceExtend.h"
#include "ui/UiPerspFx.h"

namespace Tavrel {

void EnsureUiCopiers() {
  // The static's initialiser does the registering, so the first call runs it and later calls skip
  // it. Nothing in it may construct one of these components: their constructors call
  // EnsureUiCopiers, and entering the initialisation again from within is undefined behaviour.
  static const bool registered = [] {
    using engine::SceneObjectCopy;
    SceneObjectCopy::Register<GradientUI>([](const GradientUI& o, GradientUI& c) {
      c.GradientType = o.GradientType;
      c.Offset = o.Offset;
      // Copies the gradient itself, not the pointer; a null one stays null, as it can't be
      // dereferenced.
      c.gradient = o.gradient ? std::make_shared<engine::Gradient>(*o.gradient) : nullptr;
    });
    SceneObjectCopy::Register<GradientUI2>([](const GradientUI2& o, GradientUI2& c) {
      c.SetGradientDir(o.GradientDir());
      c.SetColorArray(o.ColorArray() ? std::make_shared<std::vector<engine::Color32>>(*o.ColorArray()) : nullptr);
    });
    SceneObjectCopy::Register<OutlineExtend>(
        [](const OutlineExtend& o, OutlineExtend& c) { SceneObjectCopy::CopyShadowSettings(o, c); });
    // The cached text handle is left behind, so the copy looks up the text on its own object.
    SceneObjectCopy::Register<TextExtend>([](const TextExtend& o, TextExtend& c) {
      c.fSpacing = o.fSpacing;
      c.RowWordCount = o.RowWordCount;
    });
    SceneObjectCopy::Register<UiPerspectiveFx>([](const UiPerspectiveFx& o, UiPerspectiveFx& c) {
      c.subdivision = o.subdivision;
      c.perspectiveScale = o.perspectiveScale;
      c.alwaysRefresh = o.alwaysRefresh;
    });
    // The first step is empty because TakeOver needs the map to find the copied objects.
    SceneObjectCopy::Register<CanvasGroupNew>(
        {}, [](const CanvasGroupNew& o, CanvasGroupNew& c, const SceneObjectCopy::Map& m) { c.TakeOver(o, m); });
    SceneObjectCopy::Register<EFDelay>([](const EFDelay& o, EFDelay& c) { c.mEFDelayItems = o.mEFDelayItems; },
                                       [](const EFDelay&, EFDelay& c, const SceneObjectCopy::Map& m) {
                                         // After the first step the items still point at the
                                         // original's targets. The map replaces those inside the
                                         // copied tree; a target outside it stays the same object.
                                         for (EFDelayItem& item : c.mEFDelayItems) item.mObj = m.Of(item.mObj);
                                       });
    SceneObjectCopy::Register<EFRotate>([](const EFRotate& o, EFRotate& c) {
      c.speed = o.speed;
      c.Eulers = o.Eulers;
    });
    SceneObjectCopy::Register<CustomEFParent>(
        {}, [](const CustomEFParent& o, CustomEFParent& c, const SceneObjectCopy::Map& m) {
          c.mCamera = m.Of(o.mCamera);
        });
    // The controls' actions are set by their owners at run time and, like run-time listeners,
    // stay with the original; the copy's owner sets its own.
    SceneObjectCopy::RegisterDerived<ButtonExtend, engine::Button>();
    SceneObjectCopy::RegisterDerived<ButtonExtend2, engine::Button>();
    SceneObjectCopy::RegisterDerived<ToggleExtend, engine::Toggle>();
    SceneObjectCopy::RegisterDerived<SliderExtend, engine::Slider>(
        [](const SliderExtend& o, SliderExtend& c) { c.IsSendCallBack = o.IsSendCallBack; });
    SceneObjectCopy::RegisterDerived<InputFieldEx, engine::InputField>();
    SceneObjectCopy::Register<GraphicExtend>(
        [](const GraphicExtend& o, GraphicExtend& c) { SceneObjectCopy::CopyGraphicSettings(o, c); });
    // Registered although there is nothing to copy, because a kind without a copier is left out
    // with a warning.
    SceneObjectCopy::Register<UI_InterfaceExtend>({});  // all it has are its owner's actions
    return true;
  }();
  (void)registered;
}

}  // namespace Tavrel
