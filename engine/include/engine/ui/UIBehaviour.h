// Base of the toolkit's components: the notifications the toolkit sends to the components of
// an interface object (its rectangle changed size, it moved in the hierarchy, a canvas group
// above it changed), and the helpers that send them.
// Thread rules: main thread only.
#pragma once

#include "engine/Component.h"

namespace engine {

class GameObject;

class UIBehaviour : public Behaviour {
 public:
  // Enabled, and its object active in the hierarchy.
  bool IsActive() const { return IsActiveAndEnabled(); }

  // The object's rectangle changed its size or its pivot.
  virtual void OnRectTransformDimensionsChange() {}
  // This object, or one above it, moved to another parent.
  virtual void OnTransformParentChanged() {}
  // A canvas group on this object or above it changed.
  virtual void OnCanvasGroupChanged() {}
  // The scale factor of the canvas above changed.
  virtual void OnCanvasScaleChanged() {}

  using Notification = void (UIBehaviour::*)();
  // Sends a notification to every UI behaviour of one object; what one throws is logged and
  // the others still hear it.
  static void Send(GameObject& object, Notification notification);
  // The same for the object and everything below it, inactive objects included.
  static void SendToSubtree(GameObject& object, Notification notification);
};

}  // namespace engine
