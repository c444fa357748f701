// Compares a picture drawn by a test with its reviewed reference beside the tests
// (NAME_reference.png). Without a reference, or on a difference beyond the tolerance, the
// picture drawn is written to the build folder (NAME_actual.png, with NAME_diff.png showing
// where it differs) and the test fails. Header only; included by the image tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/ImageCodec.h"

namespace tavrel::imagetest {

constexpr int kTolerance = 8;  // per channel: room for rounding, not for a changed picture

struct Difference {
  long pixels = 0;  // beyond the tolerance
  int largest = 0;
  engine::RgbaImage map;  // the actual picture dimmed, differing pixels in magenta
};

inline Difference Compare(const engine::RgbaImage& actual, const engine::RgbaImage& reference) {
  Difference d;
  d.map = actual;
  for (size_t i = 0; i < actual.pixels.size(); i += 4) {
    int worst = 0;
    for (size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(actual.pixels[i + c] - reference.pixels[i + c]));
    d.largest = std::max(d.largest, worst);
    uint8_t* m = &d.map.pixels[i];
    if (worst > kTolerance) {
      ++d.pixels;
      m[0] = 255, m[1] = 0, m[2] = 255, m[3] = 255;
    } else {
      m[0] /= 3, m[1] /= 3, m[2] /= 3;
    }
  }
  return d;
}

inline void ExpectLooksLikeReference(const engine::RgbaImage& actual, const std::string& name) {
  const std::string actualPath = std::string(TAVREL_IMAGE_OUTPUT_DIR) + "/" + name + "_actual.png";
  const std::string referencePath = std::string(TAVREL_IMAGE_REFERENCE_DIR) + "/" + name + "_reference.png";
  if (!std::filesystem::exists(referencePath)) {
    engine::ImageCodec::WritePng(actualPath, actual);
    FAIL() << "no reference picture at " << referencePath << "; the picture drawn is " << actualPath
           << " (look at it before keeping it as the reference)";
  }
  const engine::RgbaImage reference = engine::ImageCodec::ReadFile(referencePath);
  ASSERT_EQ(reference.width, actual.width);
  ASSERT_EQ(reference.height, actual.height);
  const Difference d = Compare(actual, reference);
  if (d.pixels > 0) {
    const std::string diffPath = std::string(TAVREL_IMAGE_OUTPUT_DIR) + "/" + name + "_diff.png";
    engine::ImageCodec::WritePng(actualPath, actual);
    engine::ImageCodec::WritePng(diffPath, d.map);
    ADD_FAILURE() << d.pixels << " pixels differ from " << referencePath << " by more than " << kTolerance << " (at most "
                  << d.largest << "); drawn: " << actualPath << ", where: " << diffPath;
  }
}

}  // namespace tavrel::imagetest
