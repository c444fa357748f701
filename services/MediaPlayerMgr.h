// The registry of video players: created on a scene object with a child "MediaPlayer", it
// registers itself and wraps that child's player in the first adaptor; each frame it writes
// the screen size into DeviceOrientation, whose change (the first frame, a rotation) runs
// OrientationAction. The host controller and the game layer use the first adaptor.
//
//   if (!MediaPlayerMgr::Instance()->MediaPlayers().empty())
//     MediaPlayerMgr::Instance()->MediaPlayers()[0]->Open(path, true);
//
// Instance() with no manager in the scene makes one on an object of its own, with an empty
// registry. The registry never shrinks; adaptors live as long as it.
// Thread rules: main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "services/MediaPlayerAdaptor.h"

namespace Tavrel {

class MediaPlayerMgr : public engine::Behaviour {
 public:
  static constexpr const char* kPlayerChild = "MediaPlayer";

  static MediaPlayerMgr* Instance();

  std::vector<std::shared_ptr<MediaPlayerAdaptor>>& MediaPlayers() { return mediaPlayers_; }
  std::function<void()> OrientationAction;

  // A new adaptor for the player at `path` below this object ("self": this object), adding a
  // player where the object has none; null when there is no object at `path`.
  std::shared_ptr<MediaPlayerAdaptor> GetMediaPlayerAdaptor(const std::string& path);

  // Last seen screen size in pixels (width, height); setting a different one runs
  // OrientationAction.
  engine::Vector2 DeviceOrientation() const { return deviceOrientation_; }
  void SetDeviceOrientation(engine::Vector2 size);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static inline engine::Handle<MediaPlayerMgr> instance_;
  std::vector<std::shared_ptr<MediaPlayerAdaptor>> mediaPlayers_;
  engine::Vector2 deviceOrientation_{0, 0};
};

}  // namespace Tavrel
