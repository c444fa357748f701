// Cost per object of a game layer's churn of scene objects: roots made, handed out as
// references and destroyed in one frame, with every hundredth kept alive (so the reference
// table's sweep and the scene's root list both work at size), in batches of 200,000 against
// batches of 10,000 (medians of the pairs' ratios of the cost per object). Linear work keeps the
// ratio near 1; removing each root from the middle of a list would make it grow with the batch.
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/script/SceneRefs.h"

namespace {

constexpr int kSmall = 10'000;
constexpr int kLarge = 200'000;
constexpr int kKeepEvery = 100;

// Seconds per object of one batch of `count`.
double ChurnSeconds(engine::Engine& e, int count) {
  std::vector<engine::GameObject*> kept;
  const double seconds = bench::Seconds([&] {
    for (int i = 0; i < count; ++i) {
      engine::GameObject* go = engine::GameObject::Create("churn");
      engine::SceneRefs::Export(go);
      if (i % kKeepEvery == 0) {
        kept.push_back(go);
      } else {
        engine::GameObject::Destroy(go);
      }
    }
    e.Step(1.0 / 60);  // destruction happens at the end of the frame
  });
  for (engine::GameObject* go : kept) engine::GameObject::Destroy(go);
  e.Step(1.0 / 60);
  return seconds / count;
}

}  // namespace

int main() {
  engine::Debug::SetConsoleOutput(false);
  engine::Engine e;
  const bench::Paired r = bench::MeasurePaired(5, [&] { return ChurnSeconds(e, kSmall); }, [&] { return ChurnSeconds(e, kLarge); });
  std::printf("scene object churn: %.0f ns an object in batches of %d, %.0f ns in batches of %d\n", r.baseline * 1e9, kSmall,
              r.subject * 1e9, kLarge);
  std::printf("scene_churn: ratio %.2f against batches of %d (goal 1.5)\n", r.ratio, kSmall);
  return 0;
}
