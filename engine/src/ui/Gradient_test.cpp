// Colour gradients: blending between keys, fixed steps, colour and alpha keys apart, the
// parameter clamped, keys sorted, the defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/Gradient.h"

using namespace engine;

namespace {

void ExpectColor(Color got, Color want) {
  EXPECT_NEAR(got.r, want.r, 1e-6f);
  EXPECT_NEAR(got.g, want.g, 1e-6f);
  EXPECT_NEAR(got.b, want.b, 1e-6f);
  EXPECT_NEAR(got.a, want.a, 1e-6f);
}

}  // namespace

TEST(GradientTest, EvaluatesColourAndAlphaKeysApart) {
  // Keys given out of order: red at 0, green at 0.5, blue at 1; alpha 0 up to 1 at 0.25.
  Gradient g({{{0, 0, 1, 1}, 1}, {{1, 0, 0, 1}, 0}, {{0, 1, 0, 0.3f}, 0.5f}}, {{1, 0.25f}, {0, 0}});
  struct Case {
    float t;
    Color blend, fixed;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0, {1, 0, 0, 0}, {1, 0, 0, 0}},
      {0.125f, {0.75f, 0.25f, 0, 0.5f}, {0, 1, 0, 1}},
      {0.5f, {0, 1, 0, 1}, {0, 1, 0, 1}},
      {0.75f, {0, 0.5f, 0.5f, 1}, {0, 0, 1, 1}},
      {1, {0, 0, 1, 1}, {0, 0, 1, 1}},
      {-3, {1, 0, 0, 0}, {1, 0, 0, 0}},
      {7, {0, 0, 1, 1}, {0, 0, 1, 1}},
      {nan, {1, 0, 0, 0}, {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    g.mode = GradientMode::Blend;
    ExpectColor(g.Evaluate(c.t), c.blend);
    g.mode = GradientMode::Fixed;
    ExpectColor(g.Evaluate(c.t), c.fixed);
  }
}

TEST(GradientTest, WithoutKeysItIsOpaqueWhite) {
  Gradient g;
  ExpectColor(g.Evaluate(0.3f), Color::White());
  g.SetKeys({{{0.2f, 0.4f, 0.6f, 1}, 2}}, {});  // one key, its time clamped to 1
  EXPECT_EQ(g.ColorKeys().at(0).time, 1.0f);
  ExpectColor(g.Evaluate(0), {0.2f, 0.4f, 0.6f, 1});
}
