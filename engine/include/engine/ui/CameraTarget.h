// Where a camera draws and how it starts each frame: into a render texture instead of the
// screen, and clearing to the sky, to its background colour, to depth only or not at all.
// A drawing backend reads it from the camera's object; a camera without one draws to the
// screen and clears to the sky.
// Thread rules: main thread only.
#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/ui/RenderTexture.h"

namespace engine {

class Camera;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class CameraTarget : public Component {
 public:
  std::shared_ptr<RenderTexture> targetTexture;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;

  // The target record of a camera, added to its object when it has none.
  static CameraTarget& Of(Camera& camera);
  // The same without adding one; null when the camera has none.
  static CameraTarget* Find(const Camera& camera);
};

}  // namespace engine
