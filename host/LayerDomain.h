// What the host controller loads and drives the game layer through: a script domain that takes
// the host API's and the layer's assemblies, and the layer's entry object made in it. Siblings:
// MonoLayerDomain runs the real layer in a child domain of the embedded runtime;
// StandInLayerDomain runs a small layer of the caller's making in this process, without a
// runtime, so that the host's own threads (the file reads on workers, the progress reports,
// the hand-over to the main thread) can be run where the runtime cannot be (the thread
// sanitizer) and faults can be injected at each step.
// Thread rules: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/script/ScriptDomain.h"

namespace Tavrel {

// The layer's entry object, one member per entry method the host calls. Each call fails with
// engine::ScriptError when the layer has no such method (or declares it with other types) and
// when the method throws.
class LayerEntry {
 public:
  virtual ~LayerEntry() = default;

  virtual void Start() = 0;
  virtual void OnApplicationPause(bool paused) = 0;
  // phase 0, 1, 2: UpdateA, UpdateB, UpdateC (and FixUpdateA, B, C).
  virtual void Update(int phase, float deltaTime) = 0;
  virtual void FixUpdate(int phase) = 0;
  virtual void OnApplicationQuit() = 0;
  virtual void Destroy() = 0;
  virtual void HandleCMD(const std::string& cmd) = 0;
  virtual void ToAxisData(int64_t timeStamp, float accX, float accY, float accZ, float gyroX, float gyroY, float gyroZ) = 0;

  // The entry of a layer that is not there: every call fails naming the method of `entryType`.
  static std::unique_ptr<LayerEntry> Missing(std::string entryType);
};

class LayerDomain {
 public:
  virtual ~LayerDomain() = default;

  // Loads an assembly from memory with its symbols (may be empty); throws engine::ScriptError
  // when the image is not a loadable assembly.
  virtual void LoadAssembly(std::string_view fileName, std::span<const uint8_t> assembly, std::span<const uint8_t> symbols,
                            engine::ScriptAssemblyRole role) = 0;
  // Makes the entry object of `entryType` (running the layer's constructor; its failure throws
  // engine::ScriptError); null when no loaded assembly has the type. An entry method the type
  // lacks or declares with other types is reported here once, and its calls fail.
  virtual std::unique_ptr<LayerEntry> MakeEntry(const std::string& entryType) = 0;
  // Unloads the domain (the entry must be gone); throws engine::ScriptError when refused.
  virtual void Unload() = 0;
  // Runs the parameterless static method `method` of the host API's type `type` (a step of
  // the domain's initialisation); throws engine::ScriptError when there is none or it fails.
  // A domain without the host API's code (the stand-in) has nothing to run.
  virtual void RunHostSetup(const std::string& type, const std::string& method) {}
};

// Makes the domain a layer is loaded into.
using LayerDomainFactory = std::function<std::unique_ptr<LayerDomain>()>;

// The entry methods as the host calls them: their names, parameter counts and the signature
// the layer should declare. Index by LayerEntryMethod.
enum class LayerEntryMethod { Start, OnApplicationPause, UpdateA, UpdateB, UpdateC, FixUpdateA, FixUpdateB, FixUpdateC, OnApplicationQuit, Destroy, HandleCMD, ToAxisData };
struct LayerEntryMethodInfo {
  const char* name;
  int paramCount;
  const char* signature;
};
const LayerEntryMethodInfo& EntryMethodInfo(LayerEntryMethod method);
// UpdateA..C for phase 0..2, or FixUpdateA..C when `fixed`.
LayerEntryMethod PhaseMethod(int phase, bool fixed);

}  // namespace Tavrel
