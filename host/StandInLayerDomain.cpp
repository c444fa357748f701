/*
 * Plays the part of a script domain with plain C++ functions and records what the host did to it.
 * Factory gives out domains that share one StandInLayer; LoadAssembly records and checks images,
 * and MakeEntry yields an entry only after a layer image was accepted. The entry records each call
 * and then runs the matching function. All notes are written under the layer's mutex, and work on
 * a thread other than the domain's maker sets a flag.
 */
#include "host/StandInLayerDomain.h"

#include <utility>

#include "engine/script/ScriptError.h"

namespace Tavrel {

namespace {

class StandInEntry final : public LayerEntry {
 public:
  using NoteFn = std::function<void(const char*)>;
  StandInEntry(std::shared_ptr<StandInLayer> layer, NoteFn note) : layer_(std::move(layer)), note_(std::move(note)) {}

  void Start() override { Run(LayerEntryMethod::Start, layer_->start); }
  void OnApplicationPause(bool paused) override { Run(LayerEntryMethod::OnApplicationPause, layer_->pause, paused); }
  // The frame phases share one body, which therefore gets the phase as an argument; the noted name
  // still tells them apart.
  void Update(int phase, float deltaTime) override { Run(PhaseMethod(phase, false), layer_->update, phase, deltaTime); }
  void FixUpdate(int phase) override { Run(PhaseMethod(phase, true), layer_->fixUpdate, phase); }
  void OnApplicationQuit() override { Run(LayerEntryMethod::OnApplicationQuit, layer_->quit); }
  void Destroy() override { Run(LayerEntryMethod::Destroy, layer_->destroy); }
  void HandleCMD(const std::string& cmd) override { Run(LayerEntryMethod::HandleCMD, layer_->handleCMD, cmd); }
  void ToAxisData(int64_t timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) override {
    Run(LayerEntryMethod::ToAxisData, layer_->toAxisData, timeStamp, accX, accY, accZ, gyroX, gyroY, gyroZ);
  }

 private:
  template <class F, class... A>
  void Run(LayerEntryMethod method, const F& body, A&&... args) {
    // Noted before the body runs, so a call whose body throws is recorded as well.
    note_(EntryMethodInfo(method).name);
    if (body) body(std::forward<A>(args)...);
  }

  std::shared_ptr<StandInLayer> layer_;
  NoteFn note_;
};

}  // namespace

StandInLayerDomain::StandInLayerDomain(std::shared_ptr<StandInLayer> layer) : layer_(std::move(layer)) {
  // owner_ is already set by its member initializer, so Note can compare threads here.
  Note([](StandInLayer::Notes& n) { ++n.domains; });
}

LayerDomainFactory StandInLayerDomain::Factory(std::shared_ptr<StandInLayer> layer) {
  // The lambda holds a share of the layer, and each call makes a new domain owned by the calling
  // thread.
  return [layer] { return std::make_unique<StandInLayerDomain>(layer); };
}

void StandInLayerDomain::Note(const std::function<void(StandInLayer::Notes&)>& change) const {
  // The mutex is not recursive and stays locked during change, so change must not call Note or
  // StandInLayer::Read.
  std::lock_guard<std::mutex> g(layer_->mutex);
  change(layer_->notes);
  if (std::this_thread::get_id() != owner_) layer_->notes.offThread = true;
}

void StandInLayerDomain::LoadAssembly(std::string_view fileName, std::span<const uint8_t> assembly, std::span<const uint8_t> symbols,
                                      engine::ScriptAssemblyRole role) {
  // Recorded before the check, so a refused image appears in the notes too.
  Note([&](StandInLayer::Notes& n) {
    n.loaded.push_back({std::string(fileName), {assembly.begin(), assembly.end()}, {symbols.begin(), symbols.end()}, role});
  });
  // The size is tested first, so an empty or one-byte image is refused without reading past its
  // end.
  if (assembly.size() < 2 || assembly[0] != 'M' || assembly[1] != 'Z') {
    throw engine::ScriptError("the image of " + std::string(fileName) + " is not an assembly");
  }
  if (role == engine::ScriptAssemblyRole::Layer) hasLayer_ = true;
}

std::unique_ptr<LayerEntry> StandInLayerDomain::MakeEntry(const std::string& entryType) {
  if (!hasLayer_ || entryType != layer_->entryType) return nullptr;
  // Runs without the mutex, so it may read the notes; if it throws, no entry is made.
  if (layer_->construct) layer_->construct();
  // The entry notes its calls by itself: it may outlive this domain.
  return std::make_unique<StandInEntry>(layer_, [layer = layer_, owner = owner_](const char* name) {
    std::lock_guard<std::mutex> g(layer->mutex);
    layer->notes.calls.emplace_back(name);
    if (std::this_thread::get_id() != owner) layer->notes.offThread = true;
  });
}

void StandInLayerDomain::Unload() {
  Note([](StandInLayer::Notes& n) { ++n.unloads; });
}

}  // namespace Tavrel
