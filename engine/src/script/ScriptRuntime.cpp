#include "engine/script/ScriptRuntime.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <mono/jit/jit.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/utils/mono-logger.h>

#include "engine/Log.h"
#include "engine/script/NativeMembers.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptWatchdog.h"

namespace engine {

namespace detail {
void InstallInterpreterStackGuard();
void InstallLayerProcessGuards();
}

namespace {

ScriptRuntime* g_runtime = nullptr;

// Mono 6.8's public header has no name for interpreter-only execution; the runtime takes it
// as this value (later releases call it MONO_AOT_MODE_INTERP_ONLY). MONO_AOT_MODE_INTERP is a
// different mode that needs ahead-of-time compiled core libraries.
constexpr MonoAotMode kInterpreterOnly = MONO_AOT_MODE_LAST;

const char* ExecutionName(ScriptExecution e) { return e == ScriptExecution::Interpreter ? "interpreter" : "JIT"; }

// Adds an option to the runtime's MONO_DEBUG list, keeping what the environment had.
void AddRuntimeDebugOption(const char* option) {
  const char* had = std::getenv("MONO_DEBUG");
  std::string options = had && *had ? std::string(had) + "," + option : option;
  ::setenv("MONO_DEBUG", options.c_str(), 1);
}

// Adds an option to the collector's MONO_GC_PARAMS list, keeping what the environment had.
void AddGcOption(const std::string& option) {
  const char* had = std::getenv("MONO_GC_PARAMS");
  const std::string options = had && *had ? std::string(had) + "," + option : option;
  ::setenv("MONO_GC_PARAMS", options.c_str(), 1);
}

// The runtime's own messages: to standard error as before. A fatal one (an assertion, an
// allocation that failed: the runtime cannot go on) goes to the log as an error too, and the
// host ends with kLayerFailFastExitCode; the runtime's own ending of the process after it may
// report success.
void OnRuntimeMessage(const char* domain, const char*, const char* message, mono_bool fatal, void*) {
  std::fprintf(stderr, "%s%s%s\n", domain ? domain : "", domain ? ": " : "", message ? message : "");
  if (!fatal) return;
  Debug::Write(LogType::Error, std::string("the script runtime failed and ends the host: ") + (message ? message : "(no message)"), {});
  std::fflush(nullptr);
  ::_exit(kLayerFailFastExitCode);
}

// Where crash files go, before the runtime starts; see ScriptRuntimeOptions.
void PrepareCrashReports(const std::string& folder) {
  if (!folder.empty() && ::chdir(folder.c_str()) == 0) return;
  if (!folder.empty()) {
    Debug::LogWarning("the script runtime's crash reports are off: cannot use the folder \"" + folder + "\": " + std::strerror(errno));
  }
  // No report: neither its file nor the debugger it would start to read native stacks.
  ::setenv("MONO_CRASH_NOFILE", "1", 1);
  AddRuntimeDebugOption("no-gdb-backtrace");
}

// The debugging service's listening socket is closed in any program a child process runs
// (the crash reporter's helpers), so a crash does not leave the port held by a helper.
void KeepDebuggingPortFromChildren(int port) {
  for (int fd = 3; fd < 1024; ++fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET) continue;
    if (ntohs(address.sin_port) != port) continue;
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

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
  PrepareCrashReports(options.crashReportFolder);
  if (options.heapLimitMib > 0) AddGcOption("max-heap-size=" + std::to_string(options.heapLimitMib) + "m");
  // Must come before the runtime starts, or symbols opened from memory are ignored.
  mono_debug_init(MONO_DEBUG_FORMAT_MONO);
  mono_config_parse(nullptr);
  mono_trace_set_log_handler(&OnRuntimeMessage, nullptr);
  MonoDomain* root = mono_jit_init_version("tavrel", "v4.0.30319");
  if (!root) throw ScriptError("the script runtime failed to start");
  if (options.debuggerPort > 0) KeepDebuggingPortFromChildren(options.debuggerPort);
  NativeMembers::RegisterAll();
  detail::InstallLayerProcessGuards();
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
