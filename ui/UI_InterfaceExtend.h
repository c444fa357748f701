// A plain relay of pointer events for objects that are not controls: pointer down, pointer up,
// begin drag, drag, end drag and scroll each call their action with the event's pointer record;
// AC_Start runs once before the first frame and AC_Update every frame. Unassigned actions are
// skipped.
// Thread rules: main thread only; actions run inside the event processing and frame hooks.
#pragma once

#include <functional>

#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIBehaviour.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class UI_InterfaceExtend : public engine::UIBehaviour,
                           public engine::IPointerDownHandler, public engine::IPointerUpHandler,
                           public engine::IBeginDragHandler, public engine::IDragHandler,
                           public engine::IEndDragHandler, public engine::IScrollHandler {
 public:
  UI_InterfaceExtend() { EnsureUiCopiers(); }

  using PointerAction = std::function<void(engine::PointerEventData&)>;

  PointerAction AC_PointerDown;
  PointerAction AC_PointerUp;
  PointerAction AC_BeginDrag;
  PointerAction AC_Drag;
  PointerAction AC_EndDrag;
  PointerAction AC_Scroll;
  std::function<void()> AC_Start;
  std::function<void()> AC_Update;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;
  void OnScroll(engine::PointerEventData& eventData) override;
  void Start() override;
  void Update() override;
};

}  // namespace Tavrel
