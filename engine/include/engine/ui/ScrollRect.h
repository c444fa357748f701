// A scroll view: its content rectangle moves inside the viewport (the scroll view's own
// rectangle unless one is set) when dragged or scrolled, horizontally and/or vertically.
//   Unrestricted: the content goes anywhere.
//   Elastic: past an edge the content follows the pointer less and less, and springs back
//     (over about `elasticity` seconds) when let go.
//   Clamped: the content never leaves the edges.
// Let go while moving, it glides on and slows down (inertia, `decelerationRate` of the speed
// left after a second). Movement runs in the late-frame step on unscaled time; onValueChanged
// reports the normalised position (0 at the left and bottom, 1 at the right and top) whenever
// the content or the bounds moved.
// Thread rules: main thread only.
#pragma once

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler, public IBeginDragHandler, public IDragHandler,
                   public IEndDragHandler, public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Handle<RectTransform> content;
  Handle<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1.0f;
  UIEvent<Vector2> onValueChanged;

  Vector2 Velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  Vector2 NormalizedPosition();
  void SetNormalizedPosition(Vector2 p);
  float HorizontalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
  float VerticalNormalizedPosition();
  void SetVerticalNormalizedPosition(float v) { SetNormalized(v, 1); }

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnScroll(PointerEventData& eventData) override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct Bounds {
    Vector2 min, max;
    Vector2 Size() const { return max - min; }
    bool operator==(const Bounds&) const = default;
  };
  RectTransform* ViewRect() const;
  void UpdateBounds();
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 position);
  void SetNormalized(float value, int axis);
  // From the bounds as last computed.
  float NormalizedAlong(int axis) const;
  void ReportIfMoved();

  Vector2 velocity_;
  bool dragging_ = false;
  bool scrolling_ = false;
  Vector2 pointerStart_;
  Vector2 contentStart_;
  Bounds viewBounds_, contentBounds_;
  Bounds prevViewBounds_, prevContentBounds_;
  Vector2 prevPosition_;
  bool hasPrev_ = false;
};

}  // namespace engine
