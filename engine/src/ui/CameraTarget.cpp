/*
 * Keeps a camera's CameraTarget as a component on the camera's own object: Of adds it if absent,
 * while Find may return null.
 */
#include "engine/ui/CameraTarget.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"

namespace engine {

CameraTarget& CameraTarget::Of(Camera& camera) {
  if (CameraTarget* t = Find(camera)) return *t;
  return *camera.GetGameObject().AddComponent<CameraTarget>();
}

CameraTarget* CameraTarget::Find(const Camera& camera) { return camera.GetComponent<CameraTarget>(); }

}  // namespace engine
