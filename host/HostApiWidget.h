// What the widgets section of the host interface shares with the other sections: textures and
// sprites as the game layer holds them, and the tween handles.
//
// Textures and sprites are not scene objects in the engine (they are shared by whatever draws
// them), so each one the host hands to the layer is wrapped in a holder object of its own: a
// TextureRef or SpriteRef, which crosses like a component (SceneRefs) and keeps the engine's
// texture or sprite alive while the layer holds it. Every hand-out makes a new holder; the
// layer's wrapper releases its holder when the collector finalises it (on the finalizer
// thread, so the release only queues it; the main thread frees queued holders at the next
// hand-out). A member that returns a texture returns `Tavrel::TextureRef*` from MakeTextureRef.
// Thread rules: main thread only, except ReleaseAssetRef (any thread).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/script/NativeMembers.h"
#include "engine/ui/Texture.h"

namespace Tavrel {

// Named as the layer's classes are, so the layer wraps each as its kind.
class Texture2D : public engine::Object {
 public:
  explicit Texture2D(std::shared_ptr<engine::Texture> t) : texture(std::move(t)) {}
  const std::shared_ptr<engine::Texture> texture;
};
using TextureRef = Texture2D;

class Sprite : public engine::Object {
 public:
  explicit Sprite(std::shared_ptr<engine::Sprite> s) : sprite(std::move(s)) {}
  const std::shared_ptr<engine::Sprite> sprite;
};
using SpriteRef = Sprite;

// A new holder of `texture` (null for none), alive until the layer releases it.
TextureRef* MakeTextureRef(std::shared_ptr<engine::Texture> texture);
SpriteRef* MakeSpriteRef(std::shared_ptr<engine::Sprite> sprite);
// Queues the holder of a reference for release (the layer's wrapper is gone); any thread.
void ReleaseAssetRef(int64_t id);
// Holders alive (for tests and leak checks).
size_t AssetRefCount();

// A number as a message shows it: "-1", "0.25", "nan", "inf".
std::string NumberText(double value);

// The tween section and the widget section proper, joined by HostApiWidgetMembers.
std::vector<engine::NativeMember> HostApiTweenMembers();

}  // namespace Tavrel
