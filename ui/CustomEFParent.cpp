/*
 * Awake only notes the latest host; the texture and the camera wait until Instance is first
 * called. The handle gives null once its host is destroyed, so Instance then warns instead of
 * returning a dead object.
 */
#include "ui/CustomEFParent.h"

#include "engine/Log.h"
#include "engine/ui/CameraTarget.h"

namespace Tavrel {

engine::Handle<CustomEFParent> CustomEFParent::_instance;

void CustomEFParent::Awake() { _instance = this; }

CustomEFParent* CustomEFParent::Instance() {
  CustomEFParent* self = _instance.Get();
  if (!self) {
    engine::Debug::LogWarning("CustomEFParent.Instance: there is no effect camera host in the scene");
    return nullptr;
  }
  if (!self->_isInited) self->_SetUp();
  return self;
}

void CustomEFParent::_SetUp() {
  // Set before the camera check, so a host without a camera logs its error once and is not set up
  // again, even if mCamera is assigned later.
  _isInited = true;
  _renderTexture = std::make_shared<engine::RenderTexture>(kTextureSize, kTextureSize, kDepthBits,
                                                           engine::RenderTextureFormat::ARGB32);
  _renderTexture->name = "CustomEFParent";
  _renderTexture->SetAntiAliasing(kAntiAliasing);
  engine::Camera* camera = mCamera.Get();
  if (!camera) {
    engine::Debug::LogError("CustomEFParent on \"" + ObjectName() + "\" has no camera; its render texture stays empty");
    return;
  }
  engine::CameraTarget& target = engine::CameraTarget::Of(*camera);
  target.targetTexture = _renderTexture;
  target.clearFlags = engine::CameraClearFlags::SolidColor;
  camera->backgroundColor.a = 0;
}

}  // namespace Tavrel
