// The game layer in a child domain of the embedded script runtime (started here, for the
// platform's way of execution, when no one started it before). The entry object's methods are
// looked up once and called through their cached thunks.
// Thread rules: main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/script/ScriptDomain.h"
#include "engine/script/ScriptObject.h"
#include "host/LayerDomain.h"

namespace Tavrel {

class MonoLayerDomain final : public LayerDomain {
 public:
  explicit MonoLayerDomain(std::string name);
  ~MonoLayerDomain() override;

  void LoadAssembly(std::string_view fileName, std::span<const uint8_t> assembly, std::span<const uint8_t> symbols,
                    engine::ScriptAssemblyRole role) override;
  std::unique_ptr<LayerEntry> MakeEntry(const std::string& entryType) override;
  // Unloads the domain and collects the managed heap.
  void Unload() override;
  void RunHostSetup(const std::string& type, const std::string& method) override;

  engine::ScriptDomain& Script() const { return *domain_; }
  // The managed entry object of an entry this domain made (tests read its fields).
  static const engine::ScriptObject& ObjectOf(const LayerEntry& entry);

 private:
  std::unique_ptr<engine::ScriptDomain> domain_;
};

}  // namespace Tavrel
