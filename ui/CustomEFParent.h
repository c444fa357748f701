// The single host of the effect camera: on first use it makes an off-screen render texture
// (1024 x 1024, 16-bit depth, 32-bit colour, 8 anti-aliasing samples) and points the camera
// at it, clearing to its background colour made fully transparent, so effects it draws can be
// shown inside the interface (for example by a raw image showing mRenderTexture).
// The instance is the last one created; asking for it when there is none (or it was
// destroyed) gives null and a warning.
// Thread rules: main thread only.
#pragma once

#include <memory>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/RenderTexture.h"
#include "ui/UiCopiers.h"

namespace Tavrel {

class CustomEFParent : public engine::Behaviour {
 public:
  CustomEFParent() { EnsureUiCopiers(); }

  static constexpr int kTextureSize = 1024;
  static constexpr int kDepthBits = 16;
  static constexpr int kAntiAliasing = 8;

  engine::Handle<engine::Camera> mCamera;

  // The current instance, set up the first time it is asked for.
  static CustomEFParent* Instance();
  const std::shared_ptr<engine::RenderTexture>& mRenderTexture() const { return _renderTexture; }

  void Awake() override;

 private:
  void _SetUp();

  static engine::Handle<CustomEFParent> _instance;
  std::shared_ptr<engine::RenderTexture> _renderTexture;
  bool _isInited = false;
};

}  // namespace Tavrel
