// Cost of the per-frame forwarding into the game layer: the six phase calls (UpdateA/B/C with
// the frame time, FixUpdateA/B/C) and one ToAxisData sample, on the sample layer's entry object,
// through the facility's cached thunks, against the same calls through mono_runtime_invoke and
// against empty native virtual calls, measured in turn (medians of the pairs' ratios).
// Also reports what one load and unload of the layer costs. TAVREL_SCRIPT_EXECUTION=interpreter
// measures the interpreter instead of the JIT.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "SampleLayer.h"
#include "TestSupport.h"
#include "engine/Log.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptRuntime.h"
#include "host/HostApi.h"

namespace {

const int kFrames = bench::Sized(100'000, 100);
const int kRuns = bench::Sized(15, 1);
constexpr int kCallsPerFrame = 7;

template <class F>
double NanosPerCall(F&& frame) {
  return bench::Seconds([&] {
           for (int f = 0; f < kFrames; ++f) frame();
         }) *
         1e9 / (double(kFrames) * kCallsPerFrame);
}

// The baseline: empty virtual calls of the same shapes, kept real indirect calls.
struct Phases {
  virtual ~Phases() = default;
  virtual void Update(float) {}
  virtual void FixUpdate() {}
  virtual void Sample(int64_t, float, float, float, float, float, float) {}
};

__attribute__((noinline, optimize("no-devirtualize", "no-devirtualize-speculatively"))) void NativeFrame(Phases* p, float dt,
                                                                                                          int64_t stamp) {
  p->Update(dt);
  p->Update(dt);
  p->Update(dt);
  p->FixUpdate();
  p->FixUpdate();
  p->FixUpdate();
  p->Sample(stamp, 0.1f, 0.2f, 9.8f, 0.01f, 0.02f, 0.03f);
}

}  // namespace

int main(int argc, char** argv) {
  bench::CheckArguments(argc, argv);
  engine::Debug::SetConsoleOutput(false);
  const char* chosen = std::getenv("TAVREL_SCRIPT_EXECUTION");
  engine::ScriptRuntimeOptions options;
  options.execution = chosen && std::string(chosen) == "interpreter" ? engine::ScriptExecution::Interpreter
                                                                     : engine::ScriptExecution::Jit;
  engine::ScriptRuntime::Start(options);
  // The layer's Start reaches the host's members (the band's bridge among them) and its scene.
  tavrel::test::EngineHarness harness;
  Tavrel::RegisterHostApi();

  // Load and unload cost, and what each cycle keeps.
  auto rssKb = [] {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
  };
  const int kCycles = bench::Sized(50, 2);
  {
    engine::ScriptDomain warm("layer");
    bench::LoadSampleLayer(warm, "script_calls");
    warm.FindClass("HotFixDomain.HFHotFixMgr").New();
  }
  const long rssBefore = rssKb();
  const auto c0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kCycles; ++i) {
    engine::ScriptDomain domain("layer");
    bench::LoadSampleLayer(domain, "script_calls");
    const engine::ScriptClass entry = domain.FindClass("HotFixDomain.HFHotFixMgr");
    entry.FindMethod("Start", 0).Call(entry.New());
  }
  const auto c1 = std::chrono::steady_clock::now();
  const double cycleMs = std::chrono::duration<double, std::milli>(c1 - c0).count() / kCycles;
  const double keptKb = double(rssKb() - rssBefore) / kCycles;

  engine::ScriptDomain domain("layer");
  bench::LoadSampleLayer(domain, "script_calls");
  const engine::ScriptClass entry = domain.FindClass("HotFixDomain.HFHotFixMgr");
  const engine::ScriptObject game = entry.New();
  entry.FindMethod("Start", 0).Call(game);
  const engine::ScriptMethod updateA = entry.FindMethod("UpdateA", 1), updateB = entry.FindMethod("UpdateB", 1),
                             updateC = entry.FindMethod("UpdateC", 1), fixA = entry.FindMethod("FixUpdateA", 0),
                             fixB = entry.FindMethod("FixUpdateB", 0), fixC = entry.FindMethod("FixUpdateC", 0),
                             axis = entry.FindMethod("ToAxisData", 7);
  for (int i = 0; i < 10; ++i) updateA.Call(game, 0.016f);  // past the preload steps

  float dt = 0.016f;
  int64_t stamp = 1'700'000'000'000;
  auto thunkFrame = [&] {
    updateA.Call(game, dt);
    updateB.Call(game, dt);
    updateC.Call(game, dt);
    fixA.Call(game);
    fixB.Call(game);
    fixC.Call(game);
    axis.Call(game, stamp, 0.1f, 0.2f, 9.8f, 0.01f, 0.02f, 0.03f);
    ++stamp;
  };

  MonoObject* self = game.Raw();
  float acc[3] = {0.1f, 0.2f, 9.8f}, gyro[3] = {0.01f, 0.02f, 0.03f};
  void* frameArgs[] = {&dt};
  void* axisArgs[] = {&stamp, &acc[0], &acc[1], &acc[2], &gyro[0], &gyro[1], &gyro[2]};
  MonoObject* failure = nullptr;
  auto invokeFrame = [&] {
    mono_runtime_invoke(updateA.Raw(), self, frameArgs, &failure);
    mono_runtime_invoke(updateB.Raw(), self, frameArgs, &failure);
    mono_runtime_invoke(updateC.Raw(), self, frameArgs, &failure);
    mono_runtime_invoke(fixA.Raw(), self, nullptr, &failure);
    mono_runtime_invoke(fixB.Raw(), self, nullptr, &failure);
    mono_runtime_invoke(fixC.Raw(), self, nullptr, &failure);
    mono_runtime_invoke(axis.Raw(), self, axisArgs, &failure);
    ++stamp;
  };
  Phases phases;
  auto nativeFrame = [&] {
    NativeFrame(&phases, dt, stamp);
    benchmark::ClobberMemory();
  };
  // The three take turns in every run, so a busy machine slows them alike; each ratio is the
  // median of its pairs' ratios.
  std::vector<double> thunkRuns, invokeRuns, nativeRuns;
  for (int r = 0; r < kRuns; ++r) {
    thunkRuns.push_back(NanosPerCall(thunkFrame));
    invokeRuns.push_back(NanosPerCall(invokeFrame));
    nativeRuns.push_back(NanosPerCall(nativeFrame));
  }
  if (failure) {
    std::fprintf(stderr, "script_calls: a call through mono_runtime_invoke failed\n");
    return 1;
  }
  const bench::Paired againstInvoke = bench::PairMedians(invokeRuns, thunkRuns);
  const bench::Paired againstNative = bench::PairMedians(nativeRuns, thunkRuns);
  const double thunkNs = againstInvoke.subject, invokeNs = againstInvoke.baseline, nativeNs = againstNative.baseline;

  const char* mode = options.execution == engine::ScriptExecution::Interpreter ? "interpreter" : "JIT";
  std::printf("script_calls: %s, %d frames of %d calls, median of %d runs\n", mode, kFrames, kCallsPerFrame, kRuns);
  std::printf("script_calls: load, start and unload of the sample layer %.2f ms, %.1f kB kept per cycle\n", cycleMs, keptKb);
  std::printf("script_calls: %.2f ns per call through mono_runtime_invoke, %.2f ns per empty native virtual call\n", invokeNs,
              nativeNs);
  std::printf("script_calls: ratio %.2f against mono_runtime_invoke (goal 0.33)\n", againstInvoke.ratio);
  std::printf("script_calls: %.2f ns per call through the thunks (goal 25), %.1fx an empty native virtual call\n", thunkNs,
              againstNative.ratio);
  return 0;
}
