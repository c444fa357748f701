// Cost of rebuilding the meshes of a canvas of 1,000 texts (10 glyphs each, about 10,000
// glyphs) with the interface's letter spacing (TextExtend) and banded gradient (GradientUI2,
// two colours top to bottom, its default) on every text, against the same rebuild without
// modifiers, the canvases rebuilt in turn (medians of the pairs' ratios). A canvas with a
// three-colour gradient (two bands a glyph, the general band builder) is measured beside them
// for information. Also checks that a frame with nothing dirty builds no mesh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "ui/GradientUI2.h"
#include "ui/TextExtend.h"

namespace {

const int kTexts = bench::Sized(1'000, 20);
const int kRuns = bench::Sized(15, 1);
const int kRebuildsPerRun = bench::Sized(10, 1);

// The gradient's colours on a canvas with modifiers; none for a plain canvas.
std::vector<engine::Text*> MakeCanvas(const char* name, std::vector<engine::Color32> gradient) {
  const bool withModifiers = !gradient.empty();
  engine::GameObject* canvas = engine::GameObject::CreateWith<engine::RectTransform>(name);
  canvas->AddComponent<engine::Canvas>();
  canvas->AddComponent<engine::CanvasScaler>();
  std::vector<engine::Text*> texts;
  const auto colors = std::make_shared<std::vector<engine::Color32>>(std::move(gradient));
  for (int i = 0; i < kTexts; ++i) {
    engine::GameObject* go = engine::GameObject::CreateWith<engine::RectTransform>("t");
    go->GetTransform().SetParent(&canvas->GetTransform(), false);
    auto& rt = static_cast<engine::RectTransform&>(go->GetTransform());
    rt.SetSizeDelta({400, 40});
    rt.SetAnchoredPosition({static_cast<float>(i % 4) * 400 - 800, static_cast<float>(i / 4 % 25) * 40 - 500});
    auto* text = go->AddComponent<engine::Text>();
    text->SetFontSize(24);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05d", i);
    text->SetText(std::string("得分") + digits + "分钟秒");  // 10 glyphs
    if (withModifiers) {
      go->AddComponent<Tavrel::TextExtend>();  // spacing first: it works on the glyph quads
      go->AddComponent<Tavrel::GradientUI2>()->SetColorArray(colors);
    }
    texts.push_back(text);
  }
  return texts;
}

double RebuildMillis(const std::vector<engine::Text*>& texts) {
  engine::UISystem& ui = engine::UISystem::Get();
  return bench::Seconds([&] {
           for (int r = 0; r < kRebuildsPerRun; ++r) {
             for (engine::Text* t : texts) t->SetVerticesDirty();
             ui.RunRebuild();
             benchmark::ClobberMemory();
           }
         }) *
         1e3 / kRebuildsPerRun;
}

}  // namespace

int main(int argc, char** argv) {
  bench::CheckArguments(argc, argv);
  engine::Debug::SetConsoleOutput(false);
  if (!engine::Font::GetDefault()->IsValid()) {
    std::fprintf(stderr, "ui_rebuild: no usable font at %s (set TAVREL_FONT)\n", engine::Font::DefaultFontPath().c_str());
    return 1;
  }
  engine::EngineOptions options;
  options.screenWidth = 1920;
  options.screenHeight = 1080;
  engine::Engine e(options);
  const engine::Color32 red{255, 51, 51, 255}, green{51, 255, 51, 255}, blue{51, 51, 255, 255};
  const std::vector<engine::Text*> plain = MakeCanvas("Plain", {});
  const std::vector<engine::Text*> modified = MakeCanvas("Modified", {red, blue});
  const std::vector<engine::Text*> threeColours = MakeCanvas("ThreeColours", {red, green, blue});
  e.Step(1.0 / 60);  // first build; every glyph is in the atlas from here on

  const auto& stats = engine::UISystem::Get().GetStats();
  size_t glyphs = 0;
  for (engine::Text* t : plain) glyphs += t->CachedTextGenerator().Verts().size() / 4;

  std::vector<double> plainRuns, modifiedRuns, threeRuns;
  for (int r = 0; r < kRuns; ++r) {
    plainRuns.push_back(RebuildMillis(plain));
    modifiedRuns.push_back(RebuildMillis(modified));
    threeRuns.push_back(RebuildMillis(threeColours));
  }
  const bench::Paired modifiers = bench::PairMedians(plainRuns, modifiedRuns);
  const bench::Paired three = bench::PairMedians(plainRuns, threeRuns);
  const double plainMs = modifiers.baseline, modifiedMs = modifiers.subject, threeMs = three.subject;

  // A frame with nothing dirty.
  const uint64_t meshesBefore = stats.meshRebuilds, passesBefore = stats.modifierCalls;
  std::vector<double> idle;
  for (int r = 0; r < kRuns; ++r) {
    idle.push_back(bench::Seconds([&] { e.Step(1.0 / 60); }) * 1e6);
  }
  const uint64_t idleMeshes = stats.meshRebuilds - meshesBefore, idlePasses = stats.modifierCalls - passesBefore;

  std::printf("ui_rebuild: %d texts, %zu glyphs: %.3f ms a rebuild with spacing and gradient on every text, %.3f ms without\n",
              kTexts, glyphs, modifiedMs, plainMs);
  std::printf("ui_rebuild: with a three-colour gradient instead: %.3f ms, ratio %.2f (for information)\n", threeMs,
              three.ratio);
  std::printf("ui_rebuild: a frame with nothing dirty: %llu meshes built, %llu modifier passes, %.1f us\n",
              static_cast<unsigned long long>(idleMeshes), static_cast<unsigned long long>(idlePasses), bench::Median(idle));
  std::printf("ui_rebuild: ratio %.2f against rebuild without modifiers (goal 1.3)\n", modifiers.ratio);
  return idleMeshes == 0 && idlePasses == 0 ? 0 : 1;
}
