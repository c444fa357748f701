// Cost of one frame hook call with 10,000 behaviours, against a plain loop making the same
// number of virtual calls on the same objects, the two measured in turn. The engine's figure is
// a whole frame (every stage of the loop) divided by the number of behaviours.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace {

const int kComponents = bench::Sized(10'000, 100);
const int kFrames = bench::Sized(200, 5);
const int kRuns = bench::Sized(9, 1);

struct Counter : engine::Behaviour {
  uint64_t n = 0;
  void Update() override { ++n; }
};

// The baseline: a bare loop of virtual calls, kept a real indirect call (no guessing of the
// type by the compiler), as the engine's own loop is.
__attribute__((noinline, optimize("no-devirtualize", "no-devirtualize-speculatively"))) void PlainFrame(
    const std::vector<engine::Behaviour*>& list) {
  for (engine::Behaviour* b : list) b->Update();
}

template <class F>
double NanosPerCall(F&& frame) {
  return bench::Seconds([&] {
           for (int f = 0; f < kFrames; ++f) frame();
         }) *
         1e9 / (double(kFrames) * kComponents);
}

}  // namespace

int main(int argc, char** argv) {
  bench::CheckArguments(argc, argv);
  engine::Debug::SetConsoleOutput(false);

  engine::Engine e;
  std::vector<engine::Behaviour*> list;
  for (int i = 0; i < kComponents; ++i) list.push_back(engine::GameObject::Create("c")->AddComponent<Counter>());
  e.Step(0.001);  // start hooks

  const bench::Paired r = bench::MeasurePaired(
      kRuns,
      [&] {
        return NanosPerCall([&] {
          PlainFrame(list);
          benchmark::ClobberMemory();
        });
      },
      // A whole frame: every stage of the loop, not only the frame hooks.
      [&] { return NanosPerCall([&] { e.Step(0.001); }); });

  std::printf("frame_loop: %.2f ns per hook call in a frame, %.2f ns per plain virtual call, median of %zu pairs\n", r.subject, r.baseline,
              r.pairs);
  std::printf("frame_loop: ratio %.2f against plain virtual calls (goal 2)\n", r.ratio);
  return 0;
}
