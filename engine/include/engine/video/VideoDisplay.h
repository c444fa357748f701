// A UI graphic that shows a VideoPlayer's latest frame inside its rectangle: stretched over
// it, scaled to fit (the whole frame visible, aspect kept, the rest left empty) or scaled to
// fill and cropped. Before the first frame, and without a player, it draws nothing.
// Thread rules: main thread only.
#pragma once

#include <memory>

#include "engine/Object.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/video/VideoPlayer.h"

namespace engine {

enum class VideoScaleMode { StretchToFill, ScaleToFit, ScaleAndCrop };

class VideoDisplay : public MaskableGraphic {
 public:
  VideoPlayer* Player() const { return player_.Get(); }
  void SetPlayer(VideoPlayer* player);
  VideoScaleMode ScaleMode() const { return scaleMode_; }
  void SetScaleMode(VideoScaleMode mode);

  std::shared_ptr<const Texture> MainTexture() const override { return shown_; }
  // Takes up a new frame texture (a new media, a new size) before the interface is rebuilt.
  void LateUpdate() override;

 protected:
  void OnPopulateMesh(VertexHelper& mesh) override;

 private:
  Handle<VideoPlayer> player_;
  VideoScaleMode scaleMode_ = VideoScaleMode::ScaleToFit;
  std::shared_ptr<Texture> shown_;
};

}  // namespace engine
