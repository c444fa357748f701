// The base of interface controls: interactable or not (its own switch and the canvas groups
// above), a visual state (normal, highlighted, pressed, selected, disabled) shown by tinting
// its target graphic, selection on press, and navigation between controls by direction
// (automatic: the nearest control that way; explicit: the one named).
// Thread rules: main thread only.
#pragma once

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Graphic;

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
  Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;
};

class Selectable;

struct Navigation {
  enum class Mode { None, Horizontal, Vertical, Automatic, Explicit };
  Mode mode = Mode::Automatic;
  Handle<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
};

class Selectable : public UIBehaviour,
                   public IMoveHandler, public IPointerDownHandler, public IPointerUpHandler,
                   public IPointerEnterHandler, public IPointerExitHandler, public ISelectHandler, public IDeselectHandler {
 public:
  enum class Transition { None, ColorTint };
  enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Navigation navigation;

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // Its own switch, and no canvas group above it that forbids interaction.
  virtual bool IsInteractable() const;
  Graphic* TargetGraphic() const { return targetGraphic_.Get(); }
  void SetTargetGraphic(Graphic* graphic);
  SelectionState CurrentSelectionState() const;

  // Makes this the event system's selection.
  void Select();
  // The control to go to in a world direction; null when there is none.
  Selectable* FindSelectable(Vector3 direction) const;
  virtual Selectable* FindSelectableOnLeft() const;
  virtual Selectable* FindSelectableOnRight() const;
  virtual Selectable* FindSelectableOnUp() const;
  virtual Selectable* FindSelectableOnDown() const;

  void OnMove(AxisEventData& eventData) override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnCanvasGroupChanged() override;
  void OnTransformParentChanged() override { OnCanvasGroupChanged(); }

 protected:
  virtual void DoStateTransition(SelectionState state, bool instant);
  void EvaluateAndTransitionToSelectionState();
  bool IsPressed() const { return IsActive() && isPointerDown_ && isPointerInside_; }
  void Navigate(BaseEventData& eventData, Selectable* target);
  // The explicit target, or the nearest control that way when the mode covers this axis.
  Selectable* FindSelectableOn(const Handle<Selectable>& explicitTarget, bool horizontalAxis, Vector3 localDir) const;

  bool isPointerInside_ = false;
  bool isPointerDown_ = false;
  bool hasSelection_ = false;

 private:
  bool interactable_ = true;
  bool groupsAllow_ = true;
  Handle<Graphic> targetGraphic_;
};

}  // namespace engine
