// Fades and locks a whole subtree of the interface at once. When created it records every
// graphic on its object and below it, inactive ones included, with whether each was a pointer
// target then. CrossFadeAlpha sets the render alpha of every recorded graphic at once (their
// own colours stay); InteractableSet turns pointer hits off or back on for the recorded
// graphics that were pointer targets when recorded, and never touches the others. Graphics
// added later join through RegisterAddObj. Recorded graphics that were destroyed meanwhile are
// skipped. Nothing is applied at creation: the graphics keep their alpha and flags until the
// first call.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <map>

#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/SceneObjectCopy.h"
#include "engine/ui/UIBehaviour.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class CanvasGroupNew : public engine::UIBehaviour {
 public:
  CanvasGroupNew() { EnsureUiCopiers(); }

  // Requested in the scene; applied by OnValidate.
  float Alpha = 1;
  bool Interactable = true;

  float mAlpha() const { return _alpha; }
  bool mInteractable() const { return _interactable; }

  void CrossFadeAlpha(float alpha);
  void InteractableSet(bool interactable);
  // Records the graphics on `trans` and below it that are not recorded yet.
  void RegisterAddObj(engine::Transform& trans);
  // Empties the record and records the subtree of this object again.
  void _Init();

  // For a copy of `original`'s object: the same values applied, and the copies of its recorded
  // graphics recorded with the original's pointer-target flags (a graphic it has turned off
  // stays one it may turn on again); the copy does not record its subtree afresh.
  void TakeOver(const CanvasGroupNew& original, const engine::SceneObjectCopy::Map& copies);

  // Applies the scene values that differ from the ones last applied (the scene editor calls it).
  void OnValidate();

  void Awake() override;

  // The key a graphic is recorded under: the identity of its scene object.
  static int32_t KeyOf(const engine::Graphic& graphic);
  bool IsRecorded(const engine::Graphic& graphic) const { return _graphicObjs.count(KeyOf(graphic)) > 0; }

 private:
  float _alpha = 1;
  bool _interactable = true;
  std::map<int32_t, engine::Handle<engine::Graphic>> _graphicObjs;
  std::map<int32_t, bool> _graphicObjs2;  // whether each was a pointer target when recorded
  bool _tookOver = false;
};

}  // namespace Tavrel
