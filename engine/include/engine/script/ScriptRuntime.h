// The embedded managed runtime that runs the game layer: one per process, started once on the
// main thread and never stopped (the runtime cannot be started again in the same process).
//
// Start chooses how managed code runs: compiled just in time, or in the runtime's interpreter
// (the iOS edition, platform code 2, allows no code generation). It also sets what the
// runtime needs before it starts: preemptive thread suspension (the default mode aborts when an
// exception is turned into text and when a domain is unloaded, and is slower per call), debug
// symbol support (so stack traces carry file and line) and the native members of the host API.
// Thread rules: main thread only; managed code is entered only from the thread that started it.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

enum class ScriptExecution { Jit, Interpreter };

struct ScriptRuntimeOptions {
  ScriptExecution execution = ScriptExecution::Jit;
  // Keeps every managed frame in stack traces by not letting the JIT inline managed methods
  // into their callers (about 1 ns a call); without it traces may skip small methods. The
  // interpreter keeps every frame anyway.
  bool exactStackTraces = true;
  // The runtime's remote debugging service: a debugger may attach on this TCP port of the
  // loopback address (127.0.0.1 only; never another interface), and the app does not wait for
  // one. 0 (the default): no debugging service; the host asks for one only in development
  // flavours and only when told to, since any local program may reach loopback. The service
  // belongs to the runtime, not to a domain: it starts with the runtime and serves every
  // domain loaded later. A port another program holds leaves the app running without it.
  int debuggerPort = 0;
  // Where the runtime's crash reporter leaves its files (mono_crash.*.json) when the process
  // crashes. The runtime writes them into the working folder, so Start makes this folder the
  // working folder (every path the host uses is absolute by then); empty: no crash report at
  // all (shipping builds): no file, and no debugger started to read native stacks. Either way
  // no helper process the reporter starts inherits the debugging port.
  std::string crashReportFolder;
  // The most the managed heap may grow to, in MiB; 0: no bound. A layer that allocates past it
  // gets OutOfMemoryException for a large allocation; one that runs out with small objects
  // cannot be survived, and the runtime ends the host after an error line in the log.
  int heapLimitMib = 0;
};

// The exit code of a process whose game layer overflowed the stack under the interpreter
// (which cannot recover from it; the JIT turns it into a managed StackOverflowException).
inline constexpr int kStackOverflowExitCode = 70;
// The exit code of a process whose game layer called Environment.FailFast, left an exception
// unhandled in a finaliser, or could not be unloaded (a finaliser or thread of it never ends).
inline constexpr int kLayerFailFastExitCode = 71;

class ScriptRuntime {
 public:
  // The execution for a platform code (0 desktop editor, 1 Android, 2 iOS).
  static ScriptExecution ExecutionForPlatform(int platformCode);

  // Starts the runtime, or returns the one already started. Throws ScriptError when the
  // runtime was already started with another execution or debugging port, or fails to start.
  static ScriptRuntime& Start(const ScriptRuntimeOptions& options = {});
  // The started runtime, or null before Start.
  static ScriptRuntime* Current();

  ScriptExecution Execution() const { return options_.execution; }
  const ScriptRuntimeOptions& Options() const { return options_; }

  // Collects every generation of the managed heap.
  void CollectGarbage();

  ScriptRuntime(const ScriptRuntime&) = delete;
  ScriptRuntime& operator=(const ScriptRuntime&) = delete;

 private:
  explicit ScriptRuntime(const ScriptRuntimeOptions& options) : options_(options) {}
  ScriptRuntimeOptions options_;
};

}  // namespace engine
