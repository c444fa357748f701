// The skeleton binding of a skinned mesh: the transform the mesh's bounds follow and the bone
// transforms its vertices are weighted to, in the mesh's bone order. The host draws no 3D
// meshes; it keeps the binding so that a character copied or loaded apart from its skeleton
// can be re-targeted to another one (entries may be empty where a bone was not found).
// Thread rules: main thread only.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

class SkinnedMeshRenderer : public Behaviour {
 public:
  Handle<Transform> rootBone;
  std::vector<Handle<Transform>> bones;
};

}  // namespace engine
