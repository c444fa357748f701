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

void RawImage::SetNativeSize() {
  RectTransform* rt = GetRectTransform();
  if (!rt || !texture_) return;
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, static_cast<float>(texture_->Width()) * uvRect_.width);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, static_cast<float>(texture_->Height()) * uvRect_.height);
}

void RawImage::OnPopulateMesh(VertexHelper& mesh) {
  const Rect r = GetPixelAdjustedRect();
  const Color32 c = Color32::From(GetColor());
  const Rect uv = uvRect_;
  mesh.AddVert({r.x, r.y, 0}, c, {uv.x, uv.y});
  mesh.AddVert({r.x, r.YMax(), 0}, c, {uv.x, uv.YMax()});
  mesh.AddVert({r.XMax(), r.YMax(), 0}, c, {uv.XMax(), uv.YMax()});
  mesh.AddVert({r.XMax(), r.y, 0}, c, {uv.XMax(), uv.y});
  mesh.AddTriangle(0, 1, 2);
  mesh.AddTriangle(2, 3, 0);
}

}  // namespace engine
