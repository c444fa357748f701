/*
 * Draws a region of a texture as one quad over the pixel-adjusted rect, tinted by the graphic's
 * colour. The setters ignore equal values and otherwise mark the graphic dirty; OnPopulateMesh
 * builds the quad from the stored region.
 */
#include "engine/ui/RawImage.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

void RawImage::SetTexture(std::shared_ptr<Texture> texture) {
  if (texture == texture_) return;
  texture_ = std::move(texture);
  SetVerticesDirty();
  SetMaterialDirty();
}

void RawImage::SetUvRect(Rect r) {
  if (r == uvRect_) return;
  uvRect_ = r;
  SetVerticesDirty();
}

// The size follows the shown region: a texture 256 wide with a uv width of 0.5 gives 128.
// SetSizeWithCurrentAnchors makes this hold for stretched anchors too. Without a texture the size
// stays.
void RawImage::SetNativeSize() {
  RectTransform* rt = GetRectTransform();
  if (!rt || !texture_) return;
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, static_cast<float>(texture_->Width()) * uvRect_.width);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, static_cast<float>(texture_->Height()) * uvRect_.height);
}

void RawImage::OnPopulateMesh(VertexHelper& mesh) {
  const Rect r = GetPixelAdjustedRect();
  const Rect uv = uvRect_;
  mesh.AddQuad({r.x, r.y}, {r.XMax(), r.YMax()}, Color32::From(GetColor()), {uv.x, uv.y}, {uv.XMax(), uv.YMax()});
}

}  // namespace engine
