// A raw image graphic: a whole texture (or the part uvRect names, in texture coordinates)
// stretched over the rectangle and tinted by its colour; plain white without a texture.
// Thread rules: main thread only.
#pragma once

#include <memory>

#include "engine/ui/MaskableGraphic.h"
#include "engine/ui/Texture.h"

namespace engine {

class RawImage : public MaskableGraphic {
 public:
  const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture> texture);
  Rect UvRect() const { return uvRect_; }
  void SetUvRect(Rect r);

  std::shared_ptr<const Texture> MainTexture() const override { return texture_; }
  void SetNativeSize() override;

 protected:
  void OnPopulateMesh(VertexHelper& mesh) override;

 private:
  std::shared_ptr<Texture> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace engine
