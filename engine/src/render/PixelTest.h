// Pixel checks for the drawing tests: a pixel of an RGBA picture against a colour, within a
// tolerance per channel, described on failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/ImageCodec.h"
#include "engine/ui/UIVertex.h"

namespace tavrel::test {

inline std::string Describe(const engine::RgbaImage& image, int x, int y) {
  const uint8_t* p = image.At(x, y);
  return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " + std::to_string(p[3]) + ")";
}

inline ::testing::AssertionResult PixelNear(const engine::RgbaImage& image, int x, int y, engine::Color32 want, int tolerance = 2) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height)
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is outside the " << image.width << "x" << image.height << " picture";
  const uint8_t* p = image.At(x, y);
  const int want4[4] = {want.r, want.g, want.b, want.a};
  for (int c = 0; c < 4; ++c) {
    if (std::abs(p[c] - want4[c]) > tolerance)
      return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << Describe(image, x, y) << ", not ("
                                           << want4[0] << ", " << want4[1] << ", " << want4[2] << ", " << want4[3] << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tavrel::test
