// A component that hands every interface event of its object to the entries listed for that
// kind of event (several entries may share a kind; they run in list order).
// Thread rules: main thread only.
#pragma once

#include <vector>

#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// Turns interface events into data-driven callbacks: each handler method passes its own kind and
// the event data to one shared routine, which walks a public list and invokes the entries whose
// kind matches. Nothing is cached between events, so edits to the list count from the next event
// on.
enum class EventTriggerType {
  // The numbers do not follow the order of a gesture (BeginDrag is 13, Drag is 5), so compare
  // kinds for equality, not by size.
  PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5, Drop = 6,
  Scroll = 7, UpdateSelected = 8, Select = 9, Deselect = 10, Move = 11, InitializePotentialDrag = 12,
  BeginDrag = 13, EndDrag = 14, Submit = 15, Cancel = 16,
};

// Implementing the interfaces is what makes ExecuteEvents pick this component, whatever the list
// holds. With only a PointerClick entry, a scroll sent through ExecuteHierarchy still counts as
// handled here and does not climb to the parents.
class EventTrigger : public UIBehaviour,
                     public IPointerEnterHandler, public IPointerExitHandler, public IPointerDownHandler,
                     public IPointerUpHandler, public IPointerClickHandler, public IInitializePotentialDragHandler,
                     public IBeginDragHandler, public IDragHandler, public IEndDragHandler, public IDropHandler,
                     public IScrollHandler, public IUpdateSelectedHandler, public ISelectHandler,
                     public IDeselectHandler, public IMoveHandler, public ISubmitHandler, public ICancelHandler {
 public:
  struct Entry {
    // An entry whose kind is left unset answers clicks (4), not the zero value PointerEnter.
    EventTriggerType eventID = EventTriggerType::PointerClick;
    // Receives the base type; a listener that needs pointer or axis fields must cast to the type
    // its kind delivers: AxisEventData for Move, PointerEventData for Drag.
    UIEvent<BaseEventData&> callback;
  };
  std::vector<Entry> triggers;

  void OnPointerEnter(PointerEventData& d) override { Run(EventTriggerType::PointerEnter, d); }
  void OnPointerExit(PointerEventData& d) override { Run(EventTriggerType::PointerExit, d); }
  void OnPointerDown(PointerEventData& d) override { Run(EventTriggerType::PointerDown, d); }
  void OnPointerUp(PointerEventData& d) override { Run(EventTriggerType::PointerUp, d); }
  void OnPointerClick(PointerEventData& d) override { Run(EventTriggerType::PointerClick, d); }
  void OnInitializePotentialDrag(PointerEventData& d) override { Run(EventTriggerType::InitializePotentialDrag, d); }
  void OnBeginDrag(PointerEventData& d) override { Run(EventTriggerType::BeginDrag, d); }
  void OnDrag(PointerEventData& d) override { Run(EventTriggerType::Drag, d); }
  void OnEndDrag(PointerEventData& d) override { Run(EventTriggerType::EndDrag, d); }
  void OnDrop(PointerEventData& d) override { Run(EventTriggerType::Drop, d); }
  void OnScroll(PointerEventData& d) override { Run(EventTriggerType::Scroll, d); }
  void OnUpdateSelected(BaseEventData& d) override { Run(EventTriggerType::UpdateSelected, d); }
  void OnSelect(BaseEventData& d) override { Run(EventTriggerType::Select, d); }
  void OnDeselect(BaseEventData& d) override { Run(EventTriggerType::Deselect, d); }
  void OnMove(AxisEventData& d) override { Run(EventTriggerType::Move, d); }
  void OnSubmit(BaseEventData& d) override { Run(EventTriggerType::Submit, d); }
  void OnCancel(BaseEventData& d) override { Run(EventTriggerType::Cancel, d); }

 private:
  // With no matching entry this does nothing. An exception that leaves Invoke ends the loop, so
  // later entries miss this event.
  void Run(EventTriggerType type, BaseEventData& data) {
    // By index: an entry may append entries.
    for (size_t i = 0; i < triggers.size(); ++i)
      if (triggers[i].eventID == type) triggers[i].callback.Invoke(data);
  }
};

}  // namespace engine
