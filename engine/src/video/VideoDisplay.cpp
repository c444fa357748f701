/*
 * Shows a video player's current texture as one quad in the interface. LateUpdate picks up the
 * texture and marks the mesh and material for rebuilding; OnPopulateMesh then fits the picture by
 * shrinking the quad or by narrowing its UVs.
 */
#include "engine/video/VideoDisplay.h"

#include "engine/ui/VertexHelper.h"

namespace engine {

void VideoDisplay::SetPlayer(VideoPlayer* player) {
  player_ = player;
  // Takes over the new player's texture at once, or drops the old one when there is no player.
  LateUpdate();
}

void VideoDisplay::SetScaleMode(VideoScaleMode mode) {
  if (mode == scaleMode_) return;
  scaleMode_ = mode;
  SetVerticesDirty();
}

void VideoDisplay::LateUpdate() {
  VideoPlayer* player = player_.Get();
  std::shared_ptr<Texture> frame = player ? player->GetTexture() : nullptr;
  // Compares the texture object, not its pixels: the player reuses one texture while the size
  // stays the same, so new pictures need no new mesh.
  if (frame == shown_) return;
  shown_ = std::move(frame);
  SetVerticesDirty();
  SetMaterialDirty();
}

void VideoDisplay::OnPopulateMesh(VertexHelper& mesh) {
  if (!shown_) return;
  Rect r = GetPixelAdjustedRect();
  if (r.width <= 0 || r.height <= 0) return;
  const float frameAspect = static_cast<float>(shown_->Width()) / static_cast<float>(shown_->Height());
  const float rectAspect = r.width / r.height;
  Vector2 uvMin{0, 0}, uvMax{1, 1};
  if (scaleMode_ == VideoScaleMode::ScaleToFit) {
    if (rectAspect > frameAspect) {  // bars left and right
      // A 16:9 frame in a 2000 x 900 rectangle becomes 1600 wide and moves right by 200.
      const float w = r.height * frameAspect;
      r.x += (r.width - w) / 2;
      r.width = w;
    } else {  // bars above and below
      const float h = r.width / frameAspect;
      r.y += (r.height - h) / 2;
      r.height = h;
    }
  } else if (scaleMode_ == VideoScaleMode::ScaleAndCrop) {
    if (rectAspect > frameAspect) {  // the frame's top and bottom are cut
      // A square frame in a 2:1 rectangle shows half its height, v from 0.25 to 0.75.
      const float visible = frameAspect / rectAspect;
      uvMin.y = (1 - visible) / 2;
      uvMax.y = 1 - uvMin.y;
    } else {  // its sides are cut
      const float visible = rectAspect / frameAspect;
      uvMin.x = (1 - visible) / 2;
      uvMax.x = 1 - uvMin.x;
    }
  }
  // In any other mode the whole frame is stretched over the whole rectangle.
  mesh.AddQuad({r.x, r.y}, {r.XMax(), r.YMax()}, Color32::From(GetColor()), uvMin, uvMax);
}

}  // namespace engine
