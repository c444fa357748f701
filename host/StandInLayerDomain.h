// A stand-in for the script domain, all in this process and without a runtime: it keeps a
// copy of each assembly it is given and, when one of them was loaded as the layer, makes an
// entry object whose methods are the functions of a StandInLayer. Every load and call is noted
// in the shared StandInLayer, with whether it ran on the thread that made the domain.
//
//   auto layer = std::make_shared<StandInLayer>();
//   layer->start = [] { throw engine::ScriptError("save data is damaged"); };
//   host->mLayerDomain = StandInLayerDomain::Factory(layer);
//
// Thread rules: main thread only, like the runtime's domain; StandInLayer's notes may be read
// from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/LayerDomain.h"

namespace Tavrel {

struct StandInLayer {
  // The entry methods' bodies; an empty one does nothing. A body that throws
  // engine::ScriptError fails its call as a managed exception would.
  std::function<void()> start, quit, destroy;
  std::function<void(bool)> pause;
  std::function<void(int, float)> update;
  std::function<void(int)> fixUpdate;
  std::function<void(const std::string&)> handleCMD;
  std::function<void(int64_t, float, float, float, float, float, float)> toAxisData;
  // Runs when the entry object is made (the layer's constructor).
  std::function<void()> construct;
  // The entry type the layer defines; MakeEntry of another gives none.
  std::string entryType = "HotFixDomain.HFHotFixMgr";

  struct Assembly {
    std::string name;
    std::vector<uint8_t> image;
    std::vector<uint8_t> symbols;
    engine::ScriptAssemblyRole role;
  };
  struct Notes {
    std::vector<Assembly> loaded;
    std::vector<std::string> calls;  // entry method names, in call order
    bool offThread = false;          // a load or call came from another thread
    int domains = 0;                 // domains made
    int unloads = 0;
  };
  Notes Read() const {
    std::lock_guard<std::mutex> g(mutex);
    return notes;
  }

  mutable std::mutex mutex;
  Notes notes;
};

class StandInLayerDomain final : public LayerDomain {
 public:
  explicit StandInLayerDomain(std::shared_ptr<StandInLayer> layer);
  // A factory for HotFixMgr::mLayerDomain whose domains all run `layer`.
  static LayerDomainFactory Factory(std::shared_ptr<StandInLayer> layer);

  // Refuses (engine::ScriptError) an image that is not an assembly (no "MZ" at its start), as
  // the runtime does.
  void LoadAssembly(std::string_view fileName, std::span<const uint8_t> assembly, std::span<const uint8_t> symbols,
                    engine::ScriptAssemblyRole role) override;
  std::unique_ptr<LayerEntry> MakeEntry(const std::string& entryType) override;
  void Unload() override;

 private:
  void Note(const std::function<void(StandInLayer::Notes&)>& change) const;

  std::shared_ptr<StandInLayer> layer_;
  std::thread::id owner_ = std::this_thread::get_id();
  bool hasLayer_ = false;
};

}  // namespace Tavrel
