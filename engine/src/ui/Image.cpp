/*
 * Turns a sprite into quads in one of three ways: a single stretched quad, a three by three grid
 * that keeps the borders, or a quad cut to a fraction of its length. Setters mark the graphic
 * dirty only when the value really changes, and OnPopulateMesh later picks the generator. Sprite
 * pixels become canvas units through PixelsPerUnit, which the preferred size and the sliced
 * borders share. Without a sprite the mesh is one plain quad with the full 0..1 texture range.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  if (sprite == sprite_) return;
  sprite_ = std::move(sprite);
  // A sprite decides the texture, the mesh and the preferred size, so marking the vertices alone
  // would leave the old texture and layout.
  SetAllDirty();
}

void Image::SetType(Type type) {
  if (type == type_) return;
  type_ = type;
  SetVerticesDirty();
}

void Image::SetPreserveAspect(bool on) {
  if (on == preserveAspect_) return;
  preserveAspect_ = on;
  SetVerticesDirty();
}

void Image::SetFillCenter(bool on) {
  if (on == fillCenter_) return;
  fillCenter_ = on;
  SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod method) {
  if (method == fillMethod_) return;
  fillMethod_ = method;
  SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
  // Clamped before the comparison, so setting -1 on an image already at 0 causes no rebuild.
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount == fillAmount_) return;
  fillAmount_ = amount;
  SetVerticesDirty();
}

void Image::SetFillOrigin(int origin) {
  if (origin == fillOrigin_) return;
  fillOrigin_ = origin;
  SetVerticesDirty();
}

void Image::SetPixelsPerUnitMultiplier(float m) {
  // The multiplier divides the border sizes, so it is held above zero.
  m = std::max(0.01f, m);
  if (m == pixelsPerUnitMultiplier_) return;
  pixelsPerUnitMultiplier_ = m;
  SetVerticesDirty();
}

std::shared_ptr<const Texture> Image::MainTexture() const { return sprite_ ? sprite_->texture : nullptr; }

float Image::PixelsPerUnit() const {
  const float spritePpu = sprite_ ? sprite_->pixelsPerUnit : 100.0f;
  const Canvas* canvas = GetCanvas();
  const float referencePpu = canvas ? canvas->ReferencePixelsPerUnit() : 100.0f;
  // Sprite pixels per canvas unit: a sprite of 200 on a canvas reference of 100 gives 2, so 64
  // pixels are preferred as 32 units.
  return spritePpu / referencePpu;
}

float Image::PreferredWidth() const { return sprite_ ? sprite_->rect.width / PixelsPerUnit() : 0.0f; }
float Image::PreferredHeight() const { return sprite_ ? sprite_->rect.height / PixelsPerUnit() : 0.0f; }

void Image::SetNativeSize() {
  RectTransform* rt = GetRectTransform();
  if (!rt || !sprite_) return;
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, PreferredWidth());
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, PreferredHeight());
}

Rect Image::AspectAdjusted(Rect r) const {
  if (!preserveAspect_ || !sprite_ || sprite_->rect.height <= 0 || r.height <= 0) return r;
  const float spriteRatio = sprite_->rect.width / sprite_->rect.height;
  const float rectRatio = r.width / r.height;
  const RectTransform* rt = GetRectTransform();
  const Vector2 pivot = rt ? rt->Pivot() : Vector2{0.5f, 0.5f};
  // The sprite is relatively wider, so the width stays and the height shrinks. A 2:1 sprite in a
  // 100 x 100 square gets height 50, and a pivot of 0.5 puts half of the spare 50 below it.
  if (spriteRatio > rectRatio) {
    const float h = r.width / spriteRatio;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  } else {
    const float w = r.height * spriteRatio;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  }
  return r;
}

void Image::OnPopulateMesh(VertexHelper& mesh) {
  const Rect r = GetPixelAdjustedRect();
  switch (type_) {
    case Type::Simple: GenerateSimple(mesh, AspectAdjusted(r)); break;
    // Sliced gets the full rectangle: preserving the aspect applies to the other two types only.
    case Type::Sliced: GenerateSliced(mesh, r); break;
    case Type::Filled: GenerateFilled(mesh, AspectAdjusted(r)); break;
  }
}

void Image::GenerateSimple(VertexHelper& mesh, Rect r) {
  const Vector4 uv = sprite_ ? sprite_->OuterUV() : Vector4{0, 0, 1, 1};
  mesh.AddQuad({r.x, r.y}, {r.XMax(), r.YMax()}, Color32::From(GetColor()), {uv.x, uv.y}, {uv.z, uv.w});
}

void Image::GenerateSliced(VertexHelper& mesh, Rect r) {
  if (!sprite_ || (sprite_->border.x == 0 && sprite_->border.y == 0 && sprite_->border.z == 0 && sprite_->border.w == 0)) {
    GenerateSimple(mesh, r);
    return;
  }
  // A larger multiplier makes thinner borders. The border's x, y, z and w are left, bottom, right
  // and top.
  const float ppu = PixelsPerUnit() * pixelsPerUnitMultiplier_;
  Vector4 b{sprite_->border.x / ppu, sprite_->border.y / ppu, sprite_->border.z / ppu, sprite_->border.w / ppu};
  // Borders wider than the rectangle shrink in proportion.
  const float bx = b.x + b.z, by = b.y + b.w;
  // Borders of 10 and 10 in a width of 10 give k = 0.5, so each becomes 5 and the middle column
  // has no width. Without this the columns would overlap.
  if (bx > r.width && bx > 0) {
    const float k = r.width / bx;
    b.x *= k;
    b.z *= k;
  }
  if (by > r.height && by > 0) {
    const float k = r.height / by;
    b.y *= k;
    b.w *= k;
  }
  const Vector4 outer = sprite_->OuterUV(), inner = sprite_->InnerUV();
  const float xs[4] = {r.x, r.x + b.x, r.XMax() - b.z, r.XMax()};
  const float ys[4] = {r.y, r.y + b.y, r.YMax() - b.w, r.YMax()};
  const float us[4] = {outer.x, inner.x, inner.z, outer.z};
  const float vs[4] = {outer.y, inner.y, inner.w, outer.w};
  const Color32 c = Color32::From(GetColor());
  // Part (x, y) spans entries x to x + 1 and y to y + 1 of the edge arrays. Columns form the outer
  // loop, so quads come out column by column, from the bottom up.
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 3; ++y) {
      if (!fillCenter_ && x == 1 && y == 1) continue;
      mesh.AddQuad({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, c, {us[x], vs[y]}, {us[x + 1], vs[y + 1]});
    }
  }
}

void Image::GenerateFilled(VertexHelper& mesh, Rect r) {
  // Adding no quad leaves the mesh empty, so nothing is drawn at 0.
  if (fillAmount_ <= 0) return;
  const Vector4 uv = sprite_ ? sprite_->OuterUV() : Vector4{0, 0, 1, 1};
  // Along the fill axis: position and texture coordinate of the low and high ends.
  float lo[2] = {r.x, r.y}, hi[2] = {r.XMax(), r.YMax()};
  float uvLo[2] = {uv.x, uv.y}, uvHi[2] = {uv.z, uv.w};
  const int a = fillMethod_ == FillMethod::Horizontal ? 0 : 1;
  // Position and texture range are cut by the same fraction, so the picture is cropped, not
  // squeezed. A width of 200 at 0.25 keeps 50 units.
  const float length = (hi[a] - lo[a]) * fillAmount_, uvLength = (uvHi[a] - uvLo[a]) * fillAmount_;
  // Origin 1 keeps the high end, right or top; other values keep the low end.
  if (fillOrigin_ == 1) {
    lo[a] = hi[a] - length;
    uvLo[a] = uvHi[a] - uvLength;
  } else {
    hi[a] = lo[a] + length;
    uvHi[a] = uvLo[a] + uvLength;
  }
  mesh.AddQuad({lo[0], lo[1]}, {hi[0], hi[1]}, Color32::From(GetColor()), {uvLo[0], uvLo[1]}, {uvHi[0], uvHi[1]});
}

}  // namespace engine
