// Cost of the host interface as the game layer calls it: a C# layer (TestLayers/HostApiBench)
// doing a frame's mix of host members (a transform read and write, an image looked up by
// path, a tween started and killed, a configuration read), against the same work called from
// C++ directly on the same objects, in turn in the same run (medians of the pairs' ratios).
// Each kind of binding is also timed alone, per call. TAVREL_SCRIPT_EXECUTION=interpreter
// measures the interpreter instead of the JIT; HOSTAPI_ONLY="config read" (a kind's name) times
// that kind alone before the mix, for profiling one binding.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "SampleLayer.h"
#include "TestSupport.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptRuntime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "host/HostApi.h"
#include "settings/AppConfig.h"
#include "util/UtilitySceneObjects.h"
#include "util/UtilityTween.h"

namespace {

// Passed as the count of each timed run and divided out again in NanosPerCall. For the mix it
// counts frames, so that figure is per whole mix and not per host call.
const int kCalls = bench::Sized(20'000, 100);
// Pairs per measurement. An odd number makes the median one real pair's ratio, not the mean of
// two.
const int kRuns = bench::Sized(15, 1);

// The direct work of each kind, as the host's own code would do it.
struct Direct {
  // Lookups start here, so the paths below leave out the root's own name.
  engine::Transform* root;
  engine::Transform* target;

  float Read(int count) const {
    float sum = 0;
    for (int i = 0; i < count; ++i) {
      sum += target->Position().x;
      // Makes the running sum observable in every pass, so the compiler cannot drop or merge the
      // reads.
      benchmark::DoNotOptimize(sum);
    }
    return sum;
  }
  float Write(int count) const {
    engine::Vector3 p{0, 1, 0};
    for (int i = 0; i < count; ++i) {
      // x runs from 0 to count - 1, so successive writes differ; the last one is returned as the
      // result.
      p.x = static_cast<float>(i);
      target->SetPosition(p);
    }
    return p.x;
  }
  float Lookup(int count) const {
    int found = 0;
    for (int i = 0; i < count; ++i) {
      if (Common::UtilitySceneObjects::GetComponent<engine::Image>("Panel/Target", root)) ++found;
      benchmark::DoNotOptimize(found);
    }
    return static_cast<float>(found);
  }
  float Tween(int count) const {
    // Each tween is killed in the statement that starts it, so none is left to pile up over a run.
    for (int i = 0; i < count; ++i) Common::UtilityTween::DOScale(target, 1.1f, 0.25f).Kill();
    return static_cast<float>(count);
  }
  float Config(int count) const {
    int sum = 0;
    for (int i = 0; i < count; ++i) {
      // Makes the compiler load the static anew in each pass; otherwise the loop could shrink to
      // one read and a multiplication.
      benchmark::DoNotOptimize(Common::AppConfig::ServerIndex);
      sum += Common::AppConfig::ServerIndex;
    }
    return static_cast<float>(sum);
  }
  // One pass does each kind of work once. The target's x grows by 0.001 a frame and is not reset,
  // so later runs go on from where earlier ones ended.
  float Mix(int frames) const {
    float sum = 0;
    for (int f = 0; f < frames; ++f) {
      engine::Vector3 p = target->Position();
      p.x += 0.001f;
      target->SetPosition(p);
      if (Common::UtilitySceneObjects::GetComponent<engine::Image>("Panel/Target", root)) sum += 1;
      Common::UtilityTween::DOScale(target, 1.1f, 0.25f).Kill();
      benchmark::DoNotOptimize(Common::AppConfig::ServerIndex);
      sum += static_cast<float>(Common::AppConfig::ServerIndex);
    }
    return sum;
  }
};

// `work` is called once with the full count and does its own looping. A run of 2 ms at 20,000
// calls gives 0.002 * 1e9 / 20,000 = 100 ns.
template <class F>
double NanosPerCall(int calls, F&& work) {
  return bench::Seconds([&] { benchmark::DoNotOptimize(work(calls)); }) * 1e9 / calls;
}

}  // namespace

int main(int argc, char** argv) {
  bench::CheckArguments(argc, argv);
  engine::Debug::SetConsoleOutput(false);
  const char* chosen = std::getenv("TAVREL_SCRIPT_EXECUTION");
  engine::ScriptRuntimeOptions options;
  // Unset, or any text but exactly "interpreter", means the JIT. The runtime starts once per
  // process, so comparing the two modes takes two runs of the program.
  options.execution = chosen && std::string(chosen) == "interpreter" ? engine::ScriptExecution::Interpreter : engine::ScriptExecution::Jit;
  engine::ScriptRuntime::Start(options);
  tavrel::test::EngineHarness harness;
  Tavrel::RegisterHostApi();

  // BenchRoot/Panel/Target, an image on Target.
  engine::GameObject* rootObject = engine::GameObject::Create("BenchRoot");
  // These names must spell the "Panel/Target" path that Lookup and Mix search for.
  engine::RectTransform* panel = Common::UtilitySceneObjects::GetUIEmptyObj("Panel", &rootObject->GetTransform());
  engine::RectTransform* target = Common::UtilitySceneObjects::GetUIEmptyObj("Target", panel);
  target->GetGameObject().AddComponent<engine::Image>();
  const Direct direct{&rootObject->GetTransform(), target};

  engine::ScriptDomain domain("host_api");
  domain.LoadAssembly("HostApi.dll", bench::ReadBuiltScript("HostApi.dll", "host_api"), bench::ReadBuiltScript("HostApi.dll.mdb", "host_api"),
                      engine::ScriptAssemblyRole::Host);
  domain.LoadAssembly("HotFixDomain.dll", bench::ReadBuiltScript("TestLayers/HostApiBench.dll", "host_api"),
                      bench::ReadBuiltScript("TestLayers/HostApiBench.dll.mdb", "host_api"));
  const engine::ScriptClass layer = domain.FindClass("HotFixDomain.HostApiBench");
  // Runs once, after the scene is built and before any timing; a class that was not found ends the
  // program here too.
  if (!layer || !layer.FindMethod("Setup", 0).CallStatic<bool>()) {
    std::fprintf(stderr, "host_api: the bench layer does not find its scene\n");
    return 1;
  }
  // The method is looked up once and kept by value in the returned function, so finding it is not
  // timed. Each run enters C# once with the whole count, which spreads the cost of that entry over
  // all the calls.
  auto scripted = [&](const char* name) {
    const engine::ScriptMethod m = layer.FindMethod(name, 1);
    return [m](int count) { return m.CallStatic<float>(count); };
  };

  struct Kind {
    // Also the text HOSTAPI_ONLY has to match exactly.
    const char* name;
    const char* binding;
    std::function<float(int)> layer, direct;
  };
  const Kind kinds[] = {
      {"transform read", "property get, out vector", scripted("Read"), [&](int n) { return direct.Read(n); }},
      {"transform write", "property set, ref vector", scripted("Write"), [&](int n) { return direct.Write(n); }},
      {"component by path", "text, reference and kind in, reference out, wrapper looked up", scripted("Lookup"),
       [&](int n) { return direct.Lookup(n); }},
      {"tween start and kill", "reference in, handle out, handle call", scripted("Tween"), [&](int n) { return direct.Tween(n); }},
      {"config read", "static property get, int", scripted("Config"), [&](int n) { return direct.Config(n); }},
  };
  const char* mode = options.execution == engine::ScriptExecution::Interpreter ? "interpreter" : "JIT";
  std::printf("host_api: %s, %d calls a run, median of %d runs\n", mode, kCalls, kRuns);
  const char* only = std::getenv("HOSTAPI_ONLY");
  for (const Kind& k : kinds) {
    // A name that matches no kind skips them all; the mix below still runs.
    if (only && std::string(only) != k.name) continue;
    // Direct work is the baseline, so a ratio above 1 means C# is slower. The uncounted first pair
    // absorbs first-call costs such as JIT compilation.
    const bench::Paired r = bench::MeasurePaired(kRuns, [&] { return NanosPerCall(kCalls, k.direct); }, [&] { return NanosPerCall(kCalls, k.layer); });
    std::printf("host_api: %-22s %8.1f ns a call from C#, %8.1f ns direct, %5.2fx (%s)\n", k.name, r.subject, r.baseline, r.ratio, k.binding);
  }
  const std::function<float(int)> layerMix = scripted("Mix");
  const bench::Paired mix = bench::MeasurePaired(kRuns, [&] { return NanosPerCall(kCalls, [&](int n) { return direct.Mix(n); }); },
                                                 [&] { return NanosPerCall(kCalls, layerMix); });
  // The spread is the quartiles: of 15 sorted ratios, the 4th (index 0.25 * 15 = 3) and the 12th
  // (index 11).
  std::printf("host_api: a frame's mix %.1f ns from C#, %.1f ns direct (pairs' ratios %.2f to %.2f)\n", mix.subject, mix.baseline, mix.ratioLow,
              mix.ratioHigh);
  std::printf("host_api: ratio %.2f against direct calls (goal 3)\n", mix.ratio);
  return 0;
}
