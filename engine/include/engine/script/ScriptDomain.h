// One script domain: the child domain of the runtime that holds one load of the game layer.
// Assemblies load from memory, with their debug symbols when given, so managed stack traces
// carry file and line. An assembly cannot be reloaded in the same domain: a reload is a new
// domain. Unloading releases every managed object native code still holds in the domain (they
// read as empty afterwards, and a warning names how many there were) and then the domain.
//
// Each load registers its assembly under a name unique to the load, so loading a changed
// layer under the same file name in a later domain runs the new code, not a cached image of
// the old one.
// Thread rules: main thread only; the runtime must be started (ScriptRuntime::Start).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptObject.h"

namespace engine {

enum class ScriptAssemblyRole {
  Layer,  // the game layer's own code: its types count as scripted
  Host,   // the host API assembly: its types count as host types
};

class ScriptDomain {
 public:
  // Creates the child domain and makes it the current one.
  explicit ScriptDomain(std::string name);
  ~ScriptDomain();  // unloads, if not done yet
  ScriptDomain(const ScriptDomain&) = delete;
  ScriptDomain& operator=(const ScriptDomain&) = delete;

  const std::string& Name() const;
  bool IsLoaded() const;

  // Loads an assembly image from memory (copied), opening `symbols` (.mdb, or portable .pdb)
  // for it first when not empty. Throws ScriptError when the image is not a loadable assembly;
  // symbols that cannot be used are reported with a warning, and the assembly loads without.
  void LoadAssembly(std::string_view fileName, std::span<const uint8_t> assembly, std::span<const uint8_t> symbols = {},
                    ScriptAssemblyRole role = ScriptAssemblyRole::Layer);

  // The type with this full name ("Namespace.Name") among the assemblies loaded so far, in
  // load order, then the platform's core library; empty when there is none.
  ScriptClass FindClass(std::string_view fullName) const;

  // A managed text of this domain.
  ScriptObject NewString(std::string_view text) const;

  // Managed objects held by native code in this domain.
  int LiveObjects() const;

  // Releases every object still held, then unloads the domain. Throws ScriptError when the
  // runtime refuses to unload it. Unloading twice does nothing. The runtime waits without end
  // for the domain's threads and finalisers; one of the layer's that never ends would hang
  // the host there, so an unload still running after UnloadLimit() seconds ends the process
  // with kLayerFailFastExitCode after an error line that names the stuck finaliser, if any.
  void Unload();
  static void SetUnloadLimit(double seconds);
  static double UnloadLimit();
  static constexpr double kDefaultUnloadLimitSeconds = 10.0;

  const std::shared_ptr<detail::DomainState>& State() const { return state_; }

 private:
  std::shared_ptr<detail::DomainState> state_;
};

}  // namespace engine
