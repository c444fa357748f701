#include "engine/script/ScriptRuntime.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <mono/jit/jit.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>

#include "engine/Log.h"
#include "engine/script/NativeMembers.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptWatchdog.h"

namespace engine {

namespace detail {
void InstallInterpreterStackGuard();
}

namespace {

ScriptRuntime* g_runtime = nullptr;

// Mono 6.8's public header has no name for interpreter-only execution; the runtime takes it
// as this value (later releases call it MONO_AOT_MODE_INTERP_ONLY). MONO_AOT_MODE_INTERP is a
// different mode that needs ahead-of-time compiled core libraries.
constexpr MonoAotMode kInterpreterOnly = MONO_AOT_MODE_LAST;

const char* ExecutionName(ScriptExecution e) { return e == ScriptExecution::Interpreter ? "interpreter" : "JIT"; }

}  // namespace

ScriptExecution ScriptRuntime::ExecutionForPlatform(int platformCode) {
  return platformCode == 2 ? ScriptExecution::Interpreter : ScriptExecution::Jit;
}

ScriptRuntime* ScriptRuntime::Current() { return g_runtime; }

ScriptRuntime& ScriptRuntime::Start(const ScriptRuntimeOptions& options) {
  if (g_runtime) {
    if (g_runtime->options_.execution != options.execution) {
      throw ScriptError(std::string("the script runtime already runs with the ") + ExecutionName(g_runtime->Execution()) +
                        "; it cannot be started again with the " + ExecutionName(options.execution));
    }
    if (g_runtime->options_.debuggerPort != options.debuggerPort) {
      throw ScriptError("the script runtime already runs with the debugging port " + std::to_string(g_runtime->options_.debuggerPort) +
                        "; it cannot be started again with the port " + std::to_string(options.debuggerPort));
    }
    return *g_runtime;
  }
  if (options.debuggerPort < 0 || options.debuggerPort > 65535) {
    throw ScriptError("the script runtime's debugging port " + std::to_string(options.debuggerPort) + " is not a TCP port");
  }
  // Read by the runtime when it starts; the default (hybrid) mode aborts on exception texts
  // and domain unloads.
  ::setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
  // Kept for the process: the runtime may hold on to the texts of its options.
  static std::vector<std::string> runtimeOptions;
  runtimeOptions.clear();
  if (options.execution == ScriptExecution::Interpreter) {
    mono_jit_set_aot_mode(kInterpreterOnly);
  } else if (options.exactStackTraces) {
    runtimeOptions.push_back("--optimize=-inline");
  }
  if (options.debuggerPort > 0) {
    // Listens on loopback only and does not hold the app until a debugger attaches.
    runtimeOptions.push_back("--debugger-agent=transport=dt_socket,address=127.0.0.1:" + std::to_string(options.debuggerPort) +
                             ",server=y,suspend=n");
  }
  if (!runtimeOptions.empty()) {
    std::vector<char*> argv;
    for (std::string& o : runtimeOptions) argv.push_back(o.data());
    mono_jit_parse_options(static_cast<int>(argv.size()), argv.data());
  }
  // Must come before the runtime starts, or symbols opened from memory are ignored.
  mono_debug_init(MONO_DEBUG_FORMAT_MONO);
  mono_config_parse(nullptr);
  MonoDomain* root = mono_jit_init_version("tavrel", "v4.0.30319");
  if (!root) throw ScriptError("the script runtime failed to start");
  NativeMembers::RegisterAll();
  detail::SetScriptMainThread();
  ScriptWatchdog::Start();
  if (options.execution == ScriptExecution::Interpreter) detail::InstallInterpreterStackGuard();
  g_runtime = new ScriptRuntime(options);  // lives for the process: the runtime cannot restart
  Debug::Log(std::string("script runtime started (") + ExecutionName(options.execution) +
             (options.debuggerPort > 0 ? ", debugging service on 127.0.0.1:" + std::to_string(options.debuggerPort) : std::string()) + ")");
  return *g_runtime;
}

void ScriptRuntime::CollectGarbage() { mono_gc_collect(mono_gc_max_generation()); }

}  // namespace engine
