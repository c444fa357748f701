// Cost of rebuilding the meshes of a canvas of 1,000 texts (10 glyphs each, about 10,000
// glyphs) with two mesh modifiers on every text, against the same rebuild without modifiers,
// measured in one run. The modifiers are stand-ins of the interface effects that rewrite text
// meshes: one moves every glyph quad sideways by its position in the row (letter spacing), one
// recolours every vertex by its height (a vertical gradient). Also checks that a frame with
// nothing dirty builds no mesh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Font.h"
#include "engine/ui/IMeshModifier.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/VertexHelper.h"

namespace {

constexpr int kTexts = 1'000;
constexpr int kRuns = 15;
constexpr int kRebuildsPerRun = 10;

struct StandInSpacing : engine::BaseMeshEffect {
  float spacing = 3.0f;
  void ModifyMesh(engine::VertexHelper& vh) override {
    if (!IsActive()) return;
    engine::UIVertex v;
    const int quads = vh.CurrentVertCount() / 4;
    for (int q = 0; q < quads; ++q) {
      const float shift = spacing * static_cast<float>(q % 20);
      for (int k = 0; k < 4; ++k) {
        vh.PopulateUIVertex(v, q * 4 + k);
        v.position.x += shift;
        vh.SetUIVertex(v, q * 4 + k);
      }
    }
  }
};

struct StandInGradient : engine::BaseMeshEffect {
  void ModifyMesh(engine::VertexHelper& vh) override {
    if (!IsActive() || vh.CurrentVertCount() == 0) return;
    engine::UIVertex v;
    float lo = 1e30f, hi = -1e30f;
    for (int i = 0; i < vh.CurrentVertCount(); ++i) {
      vh.PopulateUIVertex(v, i);
      lo = std::min(lo, v.position.y);
      hi = std::max(hi, v.position.y);
    }
    const float inv = hi > lo ? 1.0f / (hi - lo) : 0.0f;
    for (int i = 0; i < vh.CurrentVertCount(); ++i) {
      vh.PopulateUIVertex(v, i);
      const float t = (v.position.y - lo) * inv;
      v.color = engine::Color32::From(engine::Color::Lerp({1, 0.2f, 0.2f, 1}, {0.2f, 0.2f, 1, 1}, t));
      vh.SetUIVertex(v, i);
    }
  }
};

std::vector<engine::Text*> MakeCanvas(const char* name, bool withModifiers) {
  engine::GameObject* canvas = engine::GameObject::CreateWith<engine::RectTransform>(name);
  canvas->AddComponent<engine::Canvas>();
  canvas->AddComponent<engine::CanvasScaler>();
  std::vector<engine::Text*> texts;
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
      go->AddComponent<StandInSpacing>();
      go->AddComponent<StandInGradient>();
    }
    texts.push_back(text);
  }
  return texts;
}

double RebuildMillis(const std::vector<engine::Text*>& texts) {
  engine::UISystem& ui = engine::UISystem::Get();
  const auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < kRebuildsPerRun; ++r) {
    for (engine::Text* t : texts) t->SetVerticesDirty();
    ui.RunRebuild();
    benchmark::ClobberMemory();
  }
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count() / kRebuildsPerRun;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  engine::Debug::SetConsoleOutput(false);
  if (!engine::Font::GetDefault()->IsValid()) {
    std::fprintf(stderr, "ui_rebuild: no usable font at %s (set TAVREL_FONT)\n", engine::Font::DefaultFontPath().c_str());
    return 1;
  }
  engine::EngineOptions options;
  options.screenWidth = 1920;
  options.screenHeight = 1080;
  engine::Engine e(options);
  const std::vector<engine::Text*> plain = MakeCanvas("Plain", false);
  const std::vector<engine::Text*> modified = MakeCanvas("Modified", true);
  e.Step(1.0 / 60);  // first build; every glyph is in the atlas from here on

  const auto& stats = engine::UISystem::Get().GetStats();
  size_t glyphs = 0;
  for (engine::Text* t : plain) glyphs += t->CachedTextGenerator().Verts().size() / 4;

  std::vector<double> plainRuns, modifiedRuns;
  for (int r = 0; r < kRuns; ++r) {
    plainRuns.push_back(RebuildMillis(plain));
    modifiedRuns.push_back(RebuildMillis(modified));
  }
  const double plainMs = Median(plainRuns), modifiedMs = Median(modifiedRuns);

  // A frame with nothing dirty.
  const uint64_t meshesBefore = stats.meshRebuilds, passesBefore = stats.modifierCalls;
  std::vector<double> idle;
  for (int r = 0; r < kRuns; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    e.Step(1.0 / 60);
    idle.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  const uint64_t idleMeshes = stats.meshRebuilds - meshesBefore, idlePasses = stats.modifierCalls - passesBefore;

  std::printf("ui_rebuild: %d texts, %zu glyphs: %.3f ms a rebuild with 2 modifiers a text, %.3f ms without\n", kTexts, glyphs,
              modifiedMs, plainMs);
  std::printf("ui_rebuild: a frame with nothing dirty: %llu meshes built, %llu modifier passes, %.1f us\n",
              static_cast<unsigned long long>(idleMeshes), static_cast<unsigned long long>(idlePasses), Median(idle));
  std::printf("ui_rebuild: ratio %.2f against rebuild without modifiers (goal 1.3)\n", modifiedMs / plainMs);
  return idleMeshes == 0 && idlePasses == 0 ? 0 : 1;
}
