// What the game layer may not do to the process that hosts it. The runtime's own answers to
// these either hang the host or end it without a word in its log, so the host answers them:
//
// - Thread.Abort of the main thread (from the layer's code on it, or from a thread of its own)
//   is refused with InvalidOperationException: the runtime would never return from the call
//   the host made. A layer thread may still abort itself; aborting another thread is refused
//   with PlatformNotSupportedException, as newer runtimes do, since the runtime gives the host
//   no way to do it without reaching into its private structures.
// - Environment.Exit ends the host with the layer's exit code after an error line in the log
//   (the runtime's own exit waits for threads that never stop and hangs).
// - Environment.FailFast ends the host after an error line with the layer's message, instead
//   of the runtime's crash report.
// - An exception left unhandled on a thread of the layer's own ends that thread with an error
//   line; the host goes on. One left unhandled by a finaliser cannot be survived (the runtime
//   gives up the finaliser thread's state), so the host ends after an error line naming it.
// - AppDomain.Unload is refused with CannotUnloadAppDomainException: a layer unloading its own
//   domain from inside a call of the host crashes the runtime; the host unloads it when it goes.
// - A finaliser that never returns is remembered, so a domain unload stuck behind it can say
//   which one (ScriptDomain::Unload bounds the wait).
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include <mono/metadata/threads.h>

#include "DomainState.h"
#include "engine/Log.h"
#include "engine/script/NativeMembers.h"
#include "engine/script/ScriptMethod.h"
#include "engine/script/ScriptRuntime.h"
#include "LayerProcessGuards.h"

extern "C" void mono_environment_exitcode_set(int32_t value);

namespace engine::detail {

namespace {

pthread_t g_mainThread{};
MonoClassField* g_threadIdField = nullptr;  // System.Threading.InternalThread.thread_id

// The runtime's finaliser thread (one for the process), as the finaliser events show it; the
// class of the finaliser it ran last, whether that one still runs, and since when. The event
// after a finaliser comes before the runtime handles what it threw, so the class is kept.
std::atomic<pthread_t> g_finaliserThread{};
std::atomic<MonoClass*> g_finalised{nullptr};
std::atomic<bool> g_finalising{false};
std::atomic<int64_t> g_finalisingSince{0};  // steady clock, nanoseconds

int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

[[noreturn]] void EndProcess(int code, const std::string& line) {
  Debug::Write(LogType::Error, line, {});
  std::fflush(nullptr);
  ::_exit(code);
}

MonoException* Refusal(const char* type, const char* message) {
  return mono_exception_from_name_msg(mono_get_corlib(), "System", type, message);
}

void AbortThread(MonoObject* internalThread, MonoObject*) {
  uint64_t target = 0;
  if (internalThread) mono_field_get_value(internalThread, g_threadIdField, &target);
  const auto self = static_cast<uint64_t>(pthread_self());
  if (target == static_cast<uint64_t>(g_mainThread)) {
    RaiseManaged(Refusal("InvalidOperationException",
                         "the host's main thread cannot be aborted: the game layer must return from the host's call instead"));
  }
  if (target == self) {
    mono_thread_stop(mono_thread_current());
    return;
  }
  RaiseManaged(Refusal("PlatformNotSupportedException",
                       "Thread.Abort of another thread is not supported by the host: let the thread end itself (a flag, or Thread.Interrupt)"));
}

void UnloadDomain(int32_t) {
  RaiseManaged(Refusal("CannotUnloadAppDomainException", "the game layer's domain is unloaded by the host only, when the host goes"));
}

void Exit(int32_t code) {
  EndProcess(code, "the game layer called Environment.Exit(" + std::to_string(code) + "); the host ends with that exit code");
}

void FailFast(MonoString* message, MonoObject* exception, MonoString*) {
  std::string line = "the game layer called Environment.FailFast: " + (message ? StringToUtf8Lossy(message) : std::string("(no message)"));
  if (exception) line += ": " + DescribeManaged(exception).text;
  EndProcess(kLayerFailFastExitCode, line + "; the host ends");
}

void OnUnhandled(MonoObject* exception, void*) {
  const std::string text = exception ? DescribeManaged(exception).text : std::string("(no exception)");
  if (pthread_equal(pthread_self(), g_finaliserThread.load())) {
    MonoClass* klass = g_finalised.load();
    EndProcess(kLayerFailFastExitCode, "a finaliser of the game layer" + (klass ? " (" + ClassFullName(klass) + ")" : std::string()) +
                                           " threw " + text + "; the runtime cannot go on past it, so the host ends");
  }
  Debug::Write(LogType::Error, "a thread of the game layer ended with an unhandled exception; the host goes on without it: " + text, {});
  // The runtime marked the process as failing; this thread alone ends.
  mono_environment_exitcode_set(0);
  mono_thread_exit();
}

void OnFinalising(MonoProfiler*, MonoObject* object) {
  g_finaliserThread.store(pthread_self());
  g_finalisingSince.store(Now());
  g_finalised.store(mono_object_get_class(object));
  g_finalising.store(true);
}

void OnFinalised(MonoProfiler*, MonoObject*) { g_finalising.store(false); }

}  // namespace

void InstallLayerProcessGuards() {
  g_mainThread = pthread_self();
  MonoClass* internalThread = mono_class_from_name(mono_get_corlib(), "System.Threading", "InternalThread");
  g_threadIdField = internalThread ? mono_class_get_field_from_name(internalThread, "thread_id") : nullptr;
  if (g_threadIdField) {
    mono_add_internal_call("System.Threading.Thread::Abort_internal", reinterpret_cast<const void*>(&AbortThread));
  } else {
    Debug::LogWarning("the runtime's threads have no thread_id field; Thread.Abort of the main thread is not guarded");
  }
  mono_add_internal_call("System.AppDomain::InternalUnload", reinterpret_cast<const void*>(&UnloadDomain));
  mono_add_internal_call("System.Environment::Exit", reinterpret_cast<const void*>(&Exit));
  mono_add_internal_call("System.Environment::FailFast", reinterpret_cast<const void*>(&FailFast));
  mono_install_unhandled_exception_hook(&OnUnhandled, nullptr);
  MonoProfilerHandle profiler = mono_profiler_create(nullptr);
  mono_profiler_set_gc_finalizing_object_callback(profiler, &OnFinalising);
  mono_profiler_set_gc_finalized_object_callback(profiler, &OnFinalised);
}

std::string StuckFinaliser() {
  MonoClass* klass = g_finalised.load();
  if (!g_finalising.load() || !klass) return {};
  const double seconds = static_cast<double>(Now() - g_finalisingSince.load()) / 1e9;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return "a finaliser of " + ClassFullName(klass) + " has run for " + text + " s without returning";
}

}  // namespace engine::detail
