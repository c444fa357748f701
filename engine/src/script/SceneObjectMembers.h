// The native members of the scene-object base types every game layer uses: Engine.Object
// (alive, name, kind, destroy), Engine.GameObject (make, find, active, transform) and
// Engine.Component (its object and transform). Members of the other kinds are sections the
// host adds (see NativeMembers::AddSection).
#pragma once

#include <vector>

#include "engine/script/NativeMembers.h"

namespace engine {

const std::vector<NativeMember>& SceneObjectMembers();

}  // namespace engine
