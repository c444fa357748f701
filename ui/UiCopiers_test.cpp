// Copies of objects that carry the app's interface components: every setting arrives, the
// copy owns its colours, and nothing is left out with a warning.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/src/ui/UiTestScene.h"
#include "engine/ui/SceneObjectCopy.h"
#include "ui/GradientUI.h"
#include "ui/GradientUI2.h"
#include "ui/OutlineExtend.h"
#include "ui/TextExtend.h"
#include "ui/UiPerspFx.h"

using namespace engine;
using namespace Tavrel;
using tavrel::test::LogRecorder;
using tavrel::test::UiScene;

TEST(UiCopiers, ACopyKeepsEveryEffectsSettingsAndOwnsItsColours) {
  UiScene scene;
  LogRecorder log;
  GameObject* title = scene.Rect("Title", scene.canvasObject, {0, 0}, {200, 40});
  title->AddComponent<Text>()->SetText("Round 1");
  auto* g1 = title->AddComponent<GradientUI>();
  g1->GradientType = GradientUI::Type::Horizontal;
  g1->Offset = 0.25f;
  g1->gradient = std::make_shared<Gradient>(std::vector<GradientColorKey>{{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}},
                                            std::vector<GradientAlphaKey>{{1, 0}});
  auto* g2 = title->AddComponent<GradientUI2>();
  g2->SetGradientDir(GradientUI2::EGradientDir::RightToLeft);
  g2->SetColorArray(std::make_shared<std::vector<Color32>>(std::vector<Color32>{{255, 0, 0, 255}, {0, 255, 0, 255}}));
  auto* outline = title->AddComponent<OutlineExtend>();
  outline->SetEffectDistance({3, -3});
  outline->SetEffectColor({0, 0, 0, 0.5f});
  auto* spacing = title->AddComponent<TextExtend>();
  spacing->fSpacing = 7;
  spacing->RowWordCount = 12;
  auto* persp = title->AddComponent<UiPerspectiveFx>();
  persp->subdivision = 5;
  persp->perspectiveScale = 0.5f;
  persp->alwaysRefresh = false;
  persp->SetEnabled(false);
  scene.harness.StepFrames(1, 0.1);

  GameObject* copy = SceneObjectCopy::Copy(*title);
  EXPECT_EQ(log.Count(LogType::Warning), 0) << "every kind has its copier";
  const auto* c1 = copy->GetComponent<GradientUI>();
  const auto* c2 = copy->GetComponent<GradientUI2>();
  const auto* co = copy->GetComponent<OutlineExtend>();
  const auto* cs = copy->GetComponent<TextExtend>();
  const auto* cp = copy->GetComponent<UiPerspectiveFx>();
  ASSERT_TRUE(c1 && c2 && co && cs && cp);
  EXPECT_EQ(c1->GradientType, GradientUI::Type::Horizontal);
  EXPECT_EQ(c1->Offset, 0.25f);
  ASSERT_NE(c1->gradient, nullptr);
  EXPECT_NE(c1->gradient, g1->gradient) << "a gradient of its own";
  EXPECT_EQ(c1->gradient->Evaluate(0.5f), g1->gradient->Evaluate(0.5f));
  EXPECT_EQ(c2->GradientDir(), GradientUI2::EGradientDir::RightToLeft);
  ASSERT_NE(c2->ColorArray(), nullptr);
  EXPECT_NE(c2->ColorArray(), g2->ColorArray()) << "a colour list of its own";
  EXPECT_EQ(c2->ColorArray()->size(), 2u);
  EXPECT_EQ(co->EffectDistance(), (Vector2{3, -3}));
  EXPECT_EQ(co->EffectColor(), outline->EffectColor()) << "as it is now (its fade-in may be under way)";
  EXPECT_EQ(cs->fSpacing, 7);
  EXPECT_EQ(cs->RowWordCount, 12);
  EXPECT_EQ(cp->subdivision, 5);
  EXPECT_EQ(cp->perspectiveScale, 0.5f);
  EXPECT_FALSE(cp->alwaysRefresh);
  EXPECT_FALSE(cp->Enabled());
}
