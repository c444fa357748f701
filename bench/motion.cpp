// Cost of the band's motion from the plugin to the game layer: payloads of the band's shape
// (10, 50 and 200 readings) made ahead and sent by the Java band simulator through JNI, queued,
// delivered between frames to the bridge, read with the payload's mapping, and handed sample
// by sample to a layer's ToAxisData (C#, cached thunk), per sample; against simdjson parsing
// the same payload texts alone, measured in turn in the same run (medians of the pairs'
// ratios). The layer is one that only counts what it receives, so the figure is the host's
// path and not the game's work (the sample game's ToAxisData runs a punch detector, and needs
// a started game). Also prints the JNI hop per payload (the simulator sending into the queue)
// and the samples per second the whole path sustains.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <simdjson.h>

#include "BenchSupport.h"
#include "SampleLayer.h"
#include "TestSupport.h"
#include "device/HandleSDK.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/plugin/JniBackend.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptRuntime.h"
#include "settings/DeploymentSettings.h"

namespace {

const int kRuns = bench::Sized(15, 1);
const int kReadingsPerRun = bench::Sized(20'000, 200);

// The layer's ToAxisData through its thunk, as the host controller calls it.
struct LayerTarget : Common::AxisDataTarget {
  engine::ScriptObject game;
  engine::ScriptMethod axis;
  long samples = 0;
  void ToAxisData(int64_t t, float ax, float ay, float az, float gx, float gy, float gz) override {
    axis.Call(game, t, ax, ay, az, gx, gy, gz);
    ++samples;
  }
};

}  // namespace

int Run();

int main(int argc, char** argv) {
  bench::CheckArguments(argc, argv);
  try {
    return Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "motion: %s\n", e.what());
    return 1;
  }
}

int Run() {
  engine::Debug::SetConsoleOutput(false);
  // The script runtime first, then the JVM, as the program starts them.
  engine::ScriptRuntime::Start({});
  namespace plugin = engine::plugin;
  plugin::Plugin::SetBackend(plugin::JniBackend::StartEmbedded({.classPath = TAVREL_PLUGIN_JAR}));
  const auto simulator = plugin::Plugin::FindClass("tavrel.plugin.BandSimulator");
  simulator->Call("setRecording", std::string(TAVREL_MOTION_RECORDING));
  Common::DeploymentSettings::SetCurrent({});

  // The subject: a layer that only counts.
  engine::ScriptDomain domain("layer");
  bench::LoadLayer(domain, "TestLayers/CountsMotion.dll", "motion");
  const engine::ScriptClass entry = domain.FindClass("HotFixDomain.HFHotFixMgr");
  LayerTarget target;
  target.game = entry.New();
  target.axis = entry.FindMethod("ToAxisData", 7);

  tavrel::test::EngineHarness harness;
  engine::Engine& e = harness.Engine();
  auto* sdk = engine::GameObject::Create(Common::HandleSDK::kReceiverName)->AddComponent<Common::HandleSDK>();
  e.Step(0.02);

  // Pairs of the parse alone and the whole path into `layer` for payloads of `readings`.
  struct Figures {
    std::vector<double> parse, path, hops;
  };
  auto measure = [&](LayerTarget& layer, int readings, int runs) {
    sdk->Format()->Init(&layer);
    simulator->Call("setReadingsPerPayload", readings);
    const int payloads = kReadingsPerRun / readings;
    // The texts the simulator sends, for the parse alone.
    std::vector<simdjson::padded_string> texts;
    for (int i = 0; i < payloads; ++i) texts.emplace_back(simulator->CallStaticText("nextPayload", {}).value());
    simdjson::dom::parser parser;
    size_t checksum = 0;
    auto parseAlone = [&] {
      return bench::Seconds([&] {
               for (const auto& text : texts) {
                 simdjson::dom::element root;
                 if (parser.parse(text).get(root) != simdjson::SUCCESS) std::exit(1);
                 checksum += root.type() == simdjson::dom::element_type::OBJECT;
               }
             }) *
             1e9 / kReadingsPerRun;
    };
    Figures f;
    auto wholePath = [&] {
      const long before = layer.samples;
      // The payloads are made first, as a band's service hands them ready to the plugin; the
      // sending, JNI, queue, conversion and the layer's calls are what is timed.
      simulator->Call("prepareMotion", payloads);
      double hop = 0;
      const double seconds = bench::Seconds([&] {
        hop = bench::Seconds([&] { simulator->Call("pumpMotion", payloads); });
        e.Step(0.02);
      });
      f.hops.push_back(hop * 1e9 / payloads);
      if (layer.samples - before != kReadingsPerRun) {
        std::fprintf(stderr, "motion: %ld samples arrived of %d\n", layer.samples - before, kReadingsPerRun);
        std::exit(1);
      }
      return seconds * 1e9 / kReadingsPerRun;
    };
    // Warm-up pairs: the JVM compiles the simulator's loops after some thousand calls.
    for (int w = 0; w < 30; ++w) {
      parseAlone();
      wholePath();
    }
    f.hops.clear();
    for (int r = 0; r < runs; ++r) {
      f.parse.push_back(parseAlone());
      f.path.push_back(wholePath());
    }
    if (checksum == 0) std::exit(1);
    return f;
  };

  std::printf("motion: %d readings a run, median of %d runs per payload size\n", kReadingsPerRun, kRuns);
  std::vector<double> pathTotals(kRuns), parseTotals(kRuns);
  for (const int readings : {10, 50, 200}) {
    const Figures f = measure(target, readings, kRuns);
    for (int r = 0; r < kRuns; ++r) {
      parseTotals[r] += f.parse[r];
      pathTotals[r] += f.path[r];
    }
    const bench::Paired p = bench::PairMedians(f.parse, f.path);
    std::printf("motion: %3d readings a payload: %.0f ns per sample the whole way, %.0f ns parsing alone (ratio %.2f, quartiles %.2f-%.2f); "
                "JNI hop %.1f us per payload; %.2f million samples a second\n",
                readings, p.subject, p.baseline, p.ratio, p.ratioLow, p.ratioHigh, bench::Median(f.hops) / 1000, 1e3 / p.subject);
  }
  const bench::Paired all = bench::PairMedians(parseTotals, pathTotals);
  std::printf("motion: ratio %.2f against parse alone (goal 1.5)\n", all.ratio);
  return 0;
}
