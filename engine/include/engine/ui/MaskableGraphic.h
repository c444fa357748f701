// A graphic that rectangle masks above it clip (the base of images, raw images and texts).
// Without any other shape it draws its rectangle in its colour.
// Thread rules: main thread only.
#pragma once

#include "engine/ui/Graphic.h"

namespace engine {

class MaskableGraphic : public Graphic {
 public:
  bool Maskable() const { return maskable_; }
  void SetMaskable(bool on);

 private:
  bool maskable_ = true;
};

}  // namespace engine
