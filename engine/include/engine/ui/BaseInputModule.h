// Input modules turn a frame's input into interface events. One lives on the event system's
// object; the event system updates every module each frame and lets the current one process.
// Thread rules: main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class EventSystem;
class InputSource;

class BaseInputModule : public UIBehaviour {
 public:
  BaseInputModule();
  ~BaseInputModule() override;

  virtual void Process() = 0;
  virtual bool ShouldActivateModule() const { return IsActive(); }
  virtual bool IsModuleSupported() const { return true; }
  virtual void ActivateModule() {}
  virtual void DeactivateModule() {}
  virtual void UpdateModule() {}

  // The input this module reads: the UI system's, unless another was set.
  InputSource& Input() const;
  void SetInputOverride(InputSource* input) { inputOverride_ = input; }
  // The event system on the same object; null when there is none.
  EventSystem* GetEventSystem() const;

 protected:
  // The lowest object above both (each counted as above itself); null when none is shared.
  static GameObject* FindCommonRoot(GameObject* a, GameObject* b);
  static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& results);
  static MoveDirection DetermineMoveDirection(float x, float y, float deadZone = 0.6f);
  // Sends exits to what the pointer left and enters to what it reached, up to the common root.
  void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget);
  BaseEventData& GetBaseEventData();
  AxisEventData& GetAxisEventData(float x, float y, float deadZone);

  std::vector<RaycastResult> raycastResultCache_;

 private:
  InputSource* inputOverride_ = nullptr;
  std::unique_ptr<BaseEventData> baseEventData_;
  std::unique_ptr<AxisEventData> axisEventData_;
};

}  // namespace engine
