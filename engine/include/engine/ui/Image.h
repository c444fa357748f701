// An image graphic: a sprite (or plain white without one) tinted by its colour, drawn
//   Simple: stretched over the rectangle (optionally keeping the sprite's aspect);
//   Sliced: nine parts, the borders keeping their size (scaled down when the rectangle is
//     smaller than the borders), the centre stretched (or left out);
//   Filled: the part of the rectangle given by the fill amount, horizontally or vertically
//     from the fill origin (0: left or bottom, 1: right or top).
// Its preferred size is the sprite's size in canvas units.
// Thread rules: main thread only.
#pragma once

#include <memory>

#include "engine/ui/Layout.h"
#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/Texture.h"

namespace engine {

class Image : public MaskableGraphic, public ILayoutElement {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical };

  const std::shared_ptr<Sprite>& GetSprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite);
  Type GetType() const { return type_; }
  void SetType(Type type);
  bool PreserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool on);
  bool FillCenter() const { return fillCenter_; }
  void SetFillCenter(bool on);
  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod method);
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0..1
  int FillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin);
  float PixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
  void SetPixelsPerUnitMultiplier(float m);

  std::shared_ptr<const Texture> MainTexture() const override;
  // Canvas units per sprite pixel, from the sprite and the canvas.
  float PixelsPerUnit() const;
  void SetNativeSize() override;

  float PreferredWidth() const override;
  float PreferredHeight() const override;

 protected:
  void OnPopulateMesh(VertexHelper& mesh) override;

 private:
  void GenerateSimple(VertexHelper& mesh, Rect r);
  void GenerateSliced(VertexHelper& mesh, Rect r);
  void GenerateFilled(VertexHelper& mesh, Rect r);
  Rect AspectAdjusted(Rect r) const;

  std::shared_ptr<Sprite> sprite_;
  Type type_ = Type::Simple;
  bool preserveAspect_ = false;
  bool fillCenter_ = true;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  float fillAmount_ = 1.0f;
  int fillOrigin_ = 0;
  float pixelsPerUnitMultiplier_ = 1.0f;
};

}  // namespace engine
