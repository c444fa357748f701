// A slider: a value between a minimum and a maximum (whole numbers if asked), shown by a fill
// rectangle (stretched to the value, or the fill amount of a filled image) and a handle
// (anchored at the value). Pressing on it moves the value to the pointer (pressing on the
// handle keeps the grip point), dragging follows the pointer; both set the value through
// SetValue. Direction keys on the selected slider step it by a tenth of the range (by 1 with
// whole numbers) along its axis and always fire onValueChanged.
// Thread rules: main thread only.
#pragma once

#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Camera;
class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  UIEvent<float> onValueChanged;

  RectTransform* FillRect() const { return fillRect_.Get(); }
  void SetFillRect(RectTransform* rect);
  RectTransform* HandleRect() const { return handleRect_.Get(); }
  void SetHandleRect(RectTransform* rect);
  Direction GetDirection() const { return direction_; }
  void SetDirection(Direction d);
  float MinValue() const { return minValue_; }
  void SetMinValue(float v);
  float MaxValue() const { return maxValue_; }
  void SetMaxValue(float v);
  bool WholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool on);

  virtual float Value() const;
  // Clamped to the range (rounded with whole numbers); fires onValueChanged when it changed.
  virtual void SetValue(float value);
  void SetValueWithoutNotify(float value) { Set(value, false); }
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }
  void OnMove(AxisEventData& eventData) override;
  Selectable* FindSelectableOnLeft() const override;
  Selectable* FindSelectableOnRight() const override;
  Selectable* FindSelectableOnUp() const override;
  Selectable* FindSelectableOnDown() const override;
  void OnEnable() override;
  void OnRectTransformDimensionsChange() override;

 protected:
  // Stores the value (clamped, rounded) and shows it; fires the event if asked and it changed.
  virtual void Set(float value, bool sendCallback);
  void UpdateVisuals();

 private:
  bool Horizontal() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft; }
  bool OwnsAxis(bool horizontalAxis) const;
  bool Reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }
  float Clamped(float v) const;
  float StepSize() const { return wholeNumbers_ ? 1.0f : (maxValue_ - minValue_) * 0.1f; }
  bool MayDrag(const PointerEventData& e) const;
  void UpdateDrag(const PointerEventData& e, const Camera* camera);
  RectTransform* ClickRect() const;

  Handle<RectTransform> fillRect_, handleRect_;
  Direction direction_ = Direction::LeftToRight;
  float minValue_ = 0, maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
  Vector2 offset_;
};

}  // namespace engine
