// The fixtures declared in ScriptTestSupport.h.
#include "ScriptTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "TestSupport.h"

namespace tavrel::test {

engine::ScriptRuntime& StartScriptRuntime() {
  const char* chosen = std::getenv("TAVREL_SCRIPT_EXECUTION");
  engine::ScriptRuntimeOptions options;
  options.execution = chosen && std::string_view(chosen) == "interpreter" ? engine::ScriptExecution::Interpreter
                                                                          : engine::ScriptExecution::Jit;
  if (const char* limit = std::getenv("TAVREL_SCRIPT_HEAP_LIMIT_MIB")) options.heapLimitMib = std::atoi(limit);
  return engine::ScriptRuntime::Start(options);
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), {}};
}

std::filesystem::path ScriptBuildPath(std::string_view relative) { return std::filesystem::path(TAVREL_SCRIPT_BUILD_DIR) / relative; }

std::filesystem::path ScriptSourcePath(std::string_view relative) { return std::filesystem::path(TAVREL_SCRIPT_SOURCE_DIR) / relative; }

int LineOf(const std::filesystem::path& file, std::string_view marker) {
  std::ifstream in(file);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n)
    if (line.find(marker) != std::string::npos) return n;
  return 0;
}

void LoadHostApi(engine::ScriptDomain& domain) {
  domain.LoadAssembly("HostApi.dll", ReadBytes(ScriptBuildPath("HostApi.dll")), ReadBytes(ScriptBuildPath("HostApi.dll.mdb")),
                      engine::ScriptAssemblyRole::Host);
}

void LoadLayer(engine::ScriptDomain& domain, std::string_view relative, std::string_view fileName) {
  LoadHostApi(domain);
  const std::filesystem::path dll = ScriptBuildPath(relative);
  domain.LoadAssembly(fileName, ReadBytes(dll), ReadBytes(dll.string() + ".mdb"));
}

LoadedLayer::LoadedLayer(std::string_view relative) : domain("layer") {
  LoadLayer(domain, relative);
  entry = domain.FindClass("HotFixDomain.HFHotFixMgr");
  if (!entry) throw std::runtime_error(std::string(relative) + " has no entry type");
  object = entry.New();
}

void ProbeTest::SetUp() {
  ScriptTest::SetUp();
  if (IsSkipped()) return;
  domain = std::make_unique<engine::ScriptDomain>("probe");
  LoadLayer(*domain, "TestLayers/Probe.dll", "Probe.dll");
}

engine::ScriptObject ProbeTest::Make(const char* fullName) const { return domain->FindClass(fullName).New(); }

}  // namespace tavrel::test

// The asan preset's leak check, for the managed runtime's own memory, and nothing else. What
// it reports (seen with ASAN_OPTIONS=fast_unwind_on_malloc=0; every block is allocated inside
// libmonosgen, none by the facility):
// - thread records of the runtime's own threads and of the main thread, made when the runtime
//   starts (mono_jit_init_version, mono_thread_attach); the runtime is never shut down, since it
//   cannot be started again in the process;
// - what the runtime keeps past the unload of a domain: the wrappers compiled for method
//   thunks (mono_method_get_unmanaged_thunk), the symbol tables of assemblies opened with
//   debug symbols (mono_debug_open_image_from_memory), and with the interpreter the method
//   headers it parses for every method it runs (mono_metadata_parse_mh_full). This is the
//   "little" an unload leaks; bench/script_calls reports it per load.
extern "C" const char* __lsan_default_suppressions() { return "leak:libmonosgen-2.0.so\n"; }
