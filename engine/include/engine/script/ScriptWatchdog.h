// Watches the calls native code makes into managed code on the main thread (method thunks,
// general invokes, constructors), so a game layer that never returns is seen:
//
//   ScriptWatchdog::SetReportAfter(5.0);   // a call running 5 s is reported, once
//
// A call running longer than the report time is logged as a warning with the entry method
// and, under the JIT, the managed stack of the stuck call with file and line (read while it
// runs, which it goes on doing). The interpreter's frames cannot be read from outside, so
// there the report names the entry method only.
//
// The watchdog does not end a call: the runtime raises an abort only in calls made through its
// general invocation, never in a thunk call, and the layer could hold on in a finally block
// anyway. The process-level stop (the runner's) ends the process instead.
//
// Cost on the main thread: two relaxed stores per outermost call; nested calls (the layer
// calling the host calling the layer) count as part of the outer one.
// Thread rules: the call marks are main-thread only; the settings may be changed from any
// thread; the watchdog's own thread starts with the runtime.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

typedef struct _MonoMethod MonoMethod;

namespace engine {

class ScriptWatchdog {
 public:
  static constexpr double kDefaultReportAfterSeconds = 5.0;

  // Starts the watchdog's thread; ScriptRuntime::Start does it once.
  static void Start();
  // Report a call after this long; 0 or less: never.
  static void SetReportAfter(double seconds);
  static double ReportAfter();
  // Whether a call into managed code runs now, and its entry method ("Ns.Type:Method ()").
  static bool InCall();
  static std::string RunningCall();
};

namespace detail {

// The outermost managed call of the main thread: `serial` is odd while one runs.
struct CallMarker {
  std::atomic<uint64_t> serial{0};
  std::atomic<MonoMethod*> method{nullptr};
  int depth = 0;  // main thread only
};
inline CallMarker g_callMarker;

class ManagedCallScope {
 public:
  explicit ManagedCallScope(MonoMethod* method) {
    if (g_callMarker.depth++ == 0) {
      g_callMarker.method.store(method, std::memory_order_relaxed);
      g_callMarker.serial.store(g_callMarker.serial.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
  }
  ~ManagedCallScope() {
    if (--g_callMarker.depth == 0) {
      g_callMarker.serial.store(g_callMarker.serial.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
  }
  ManagedCallScope(const ManagedCallScope&) = delete;
  ManagedCallScope& operator=(const ManagedCallScope&) = delete;
};

// Held while a domain unloads, so the watchdog never reads a method of a domain going away.
void LockWatchdogReads();
void UnlockWatchdogReads();

}  // namespace detail

}  // namespace engine
