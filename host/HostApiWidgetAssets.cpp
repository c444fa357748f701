/*
 * Wraps engine textures and sprites in holders that live in one table keyed by instance id.
 * Released ids wait in a queue, the only part the lock covers. Making a holder or counting them
 * empties that queue first, so the table itself is touched by the main thread alone.
 */
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "host/HostApiWidget.h"

namespace Tavrel {

namespace {

// The holders alive, by reference, and the references the finalizer thread gave up.
struct Holders {
  std::unordered_map<int64_t, std::unique_ptr<engine::Object>> live;
  std::mutex releasedLock;
  std::vector<int64_t> released;
};
// Never destroyed: holders may outlive the engine at exit, and hold only memory.
Holders& State() {
  static Holders* state = new Holders;
  return *state;
}

void FreeReleased() {
  Holders& s = State();
  std::vector<int64_t> ids;
  {
    // The ids are swapped out under the lock and erased after it, so freeing holders never keeps
    // the finalizer thread waiting.
    std::lock_guard<std::mutex> lock(s.releasedLock);
    ids.swap(s.released);
  }
  for (int64_t id : ids) s.live.erase(id);
}

template <class Holder, class Asset>
Holder* Keep(std::shared_ptr<Asset> asset) {
  if (!asset) return nullptr;
  FreeReleased();
  auto holder = std::make_unique<Holder>(std::move(asset));
  Holder* raw = holder.get();
  // The key is the id that ReleaseAssetRef gets back later.
  State().live.emplace(static_cast<int64_t>(raw->InstanceId()), std::move(holder));
  return raw;
}

}  // namespace

TextureRef* MakeTextureRef(std::shared_ptr<engine::Texture> texture) { return Keep<TextureRef>(std::move(texture)); }
SpriteRef* MakeSpriteRef(std::shared_ptr<engine::Sprite> sprite) { return Keep<SpriteRef>(std::move(sprite)); }

void ReleaseAssetRef(int64_t id) {
  Holders& s = State();
  std::lock_guard<std::mutex> lock(s.releasedLock);
  s.released.push_back(id);
}

std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

size_t AssetRefCount() {
  FreeReleased();
  return State().live.size();
}

}  // namespace Tavrel
