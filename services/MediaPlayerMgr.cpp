/*
 * Finds the current manager through a static handle and keeps its list of adaptors. Awake sets the
 * handle and wraps the child's player, while Update feeds the screen size to SetDeviceOrientation,
 * which acts only on a change.
 */
#include "services/MediaPlayerMgr.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "util/UtilitySceneObjects.h"

namespace Tavrel {

MediaPlayerMgr* MediaPlayerMgr::Instance() {
  if (MediaPlayerMgr* mgr = instance_.Get()) return mgr;
  // Registered by its own Awake, with nothing to wrap below its bare object.
  return engine::GameObject::Create("MediaPlayerMgr")->AddComponent<MediaPlayerMgr>();
}

void MediaPlayerMgr::Awake() {
  instance_ = this;
  if (auto adaptor = GetMediaPlayerAdaptor(kPlayerChild)) mediaPlayers_.push_back(std::move(adaptor));
}

void MediaPlayerMgr::OnDestroy() {
  // A later manager overwrites the handle in its own Awake, so an older one may clear it only
  // while it still points here.
  if (instance_.Get() == this) instance_ = nullptr;
}

std::shared_ptr<MediaPlayerAdaptor> MediaPlayerMgr::GetMediaPlayerAdaptor(const std::string& path) {
  engine::VideoPlayer* player = Common::UtilitySceneObjects::GetComponent<engine::VideoPlayer>(path, &GetTransform());
  return player ? std::make_shared<MediaPlayerAdaptor>(player) : nullptr;
}

void MediaPlayerMgr::SetDeviceOrientation(engine::Vector2 size) {
  if (size.x == deviceOrientation_.x && size.y == deviceOrientation_.y) return;
  deviceOrientation_ = size;
  // The size is stored first, so the action reads the new one. The copy lets the action replace
  // OrientationAction while it runs.
  if (const auto action = OrientationAction) action();
}

void MediaPlayerMgr::Update() {
  SetDeviceOrientation({static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())});
}

}  // namespace Tavrel
