/*
 * A detached thread polls the serial of the call marker about every 50 ms and logs one warning
 * when the same managed call stays open past the set limit. To list that call's frames it signals
 * the main thread, whose handler fills g_sample and posts the semaphore the polling thread waits
 * on. One mutex covers the settings and the reading of method names, and code elsewhere can hold
 * it through the detail functions to keep those reads out. Start has to run on the thread to be
 * watched, because it records the calling thread as the target of the signal.
 */
#include "engine/script/ScriptWatchdog.h"

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include <mono/jit/jit.h>

#include "engine/Log.h"
#include "engine/script/ScriptRuntime.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// The signal that asks the main thread for its managed frames; one no runtime here uses.
int SampleSignal() { return SIGRTMIN + 5; }

// Deeper frames are dropped; the fixed array spares the signal handler any allocation.
constexpr int kMaxFrames = 48;
struct Frame {
  MonoMethod* method;
  MonoDomain* domain;
  void* codeStart;
  int nativeOffset;
};

// Written by the signal handler on the main thread, read by the watchdog once it posted.
struct Sample {
  Frame frames[kMaxFrames];
  int count = 0;
  sem_t done;
};
Sample g_sample;

struct Watchdog {
  std::mutex lock;  // settings, and reads of methods (LockWatchdogReads)
  std::condition_variable changed;
  double reportAfter = ScriptWatchdog::kDefaultReportAfterSeconds;
  pthread_t mainThread{};
  bool started = false;
};
Watchdog& W() {
  static Watchdog* w = new Watchdog();  // never destroyed: its thread runs until the process ends
  return *w;
}

// Runs inside the signal handler, so it just copies plain values; names are looked up later on the
// watchdog thread. A nonzero return ends the walk.
mono_bool RecordFrame(MonoMethod* method, MonoDomain* domain, void* codeStart, int nativeOffset, void*) {
  if (g_sample.count >= kMaxFrames) return 1;
  g_sample.frames[g_sample.count++] = {method, domain, codeStart, nativeOffset};
  return 0;
}

void OnSample(int, siginfo_t*, void* context) {
  // The interrupted code may be about to read its own errno, which the calls below could change.
  const int saved = errno;
  g_sample.count = 0;
  mono_stack_walk_async_safe(&RecordFrame, context, nullptr);
  sem_post(&g_sample.done);
  errno = saved;
}

std::string MethodName(MonoMethod* method) {
  char* name = mono_method_full_name(method, true);
  std::string out = name ? name : "?";
  mono_free(name);
  return out;
}

// The sampled frames, one a line, with file and line where the symbols give them.
std::string FramesText() {
  std::string out;
  for (int i = 0; i < g_sample.count; ++i) {
    const Frame& f = g_sample.frames[i];
    MonoMethod* method = f.method;
    // The walk may give a code address without a method. The JIT table of the domain then maps the
    // address back to one, and a frame that still has none is left out.
    if (!method && f.domain) {
      if (MonoJitInfo* ji = mono_jit_info_table_find(f.domain, static_cast<char*>(f.codeStart))) method = mono_jit_info_get_method(ji);
    }
    if (!method) continue;
    out += "  at " + MethodName(method);
    if (MonoDebugSourceLocation* where = mono_debug_lookup_source_location(method, static_cast<uint32_t>(f.nativeOffset), f.domain)) {
      out += std::string(" in ") + where->source_file + ":" + std::to_string(where->row);
      mono_debug_free_source_location(where);
    }
    out += "\n";
  }
  return out;
}

// The managed frames of the main thread while the call `serial` runs; empty when they cannot
// be read (the interpreter, or the call ended meanwhile).
std::string SampleMainThread(uint64_t serial) {
  if (ScriptRuntime::Current() && ScriptRuntime::Current()->Execution() == ScriptExecution::Interpreter) return {};
  while (sem_trywait(&g_sample.done) == 0) {}  // a late answer of an earlier sample
  if (pthread_kill(W().mainThread, SampleSignal()) != 0) return {};
  // sem_timedwait takes an absolute CLOCK_REALTIME time, so this is a deadline one second ahead,
  // and a retry after EINTR does not extend it.
  timespec until{};
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_sec += 1;
  while (sem_timedwait(&g_sample.done, &until) != 0) {
    if (errno != EINTR) return {};
  }
  if (detail::g_callMarker.serial.load(std::memory_order_acquire) != serial) return {};
  return FramesText();
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

void Run() {
  mono_thread_attach(mono_get_root_domain());
  uint64_t watched = 0;
  Clock::time_point since{};
  bool reported = false;
  for (;;) {
    double reportAfter;
    {
      std::unique_lock<std::mutex> guard(W().lock);
      // The lock is free during the wait. An early or spurious wake-up does no harm, as each pass
      // reads the state afresh.
      W().changed.wait_for(guard, std::chrono::milliseconds(50));
      reportAfter = W().reportAfter;
    }
    const uint64_t serial = detail::g_callMarker.serial.load(std::memory_order_acquire);
    const Clock::time_point now = Clock::now();
    // The serial is odd while a call is open. Since 0 is even, clearing watched to 0 matches no
    // open call.
    if (serial % 2 == 0) {
      watched = 0;
      continue;
    }
    // Time counts from the pass that first sees a call. With a limit of 2, a call first seen at
    // 10.0 s is reported on the first pass at or after 12.0 s.
    if (serial != watched) {
      watched = serial;
      since = now;
      reported = false;
      continue;
    }
    const double seconds = std::chrono::duration<double>(now - since).count();
    // A limit of zero or less turns reports off, but the call is still timed, so a limit set later
    // counts from when the call was first seen.
    if (!reported && reportAfter > 0 && seconds >= reportAfter) {
      reported = true;
      std::string name, frames;
      {
        // Read under the lock a domain unload takes, while the call is known to run.
        std::lock_guard<std::mutex> guard(W().lock);
        if (detail::g_callMarker.serial.load(std::memory_order_acquire) != serial) continue;
        name = MethodName(detail::g_callMarker.method.load());
        frames = SampleMainThread(serial);
        if (detail::g_callMarker.serial.load(std::memory_order_acquire) != serial) continue;  // it returned meanwhile
      }
      std::string line = "the managed call " + name + " has run for " + Seconds(seconds) + " s without returning; it goes on running";
      if (!frames.empty()) {
        line += ". Its managed stack:\n" + frames;
      } else if (ScriptRuntime::Current() && ScriptRuntime::Current()->Execution() == ScriptExecution::Interpreter) {
        line += " (its managed stack cannot be read: the interpreter runs it)";
      } else {
        line += " (its managed stack could not be read: the thread did not answer)";
      }
      Debug::Write(LogType::Warning, line, frames);
    }
  }
}

}  // namespace

void ScriptWatchdog::Start() {
  Watchdog& w = W();
  {
    std::lock_guard<std::mutex> guard(w.lock);
    if (w.started) return;
    w.started = true;
    w.mainThread = pthread_self();
  }
  // Semaphore and handler must be in place before the thread starts: the default action of a
  // real-time signal ends the process.
  sem_init(&g_sample.done, 0, 0);
  struct sigaction action {};
  action.sa_sigaction = &OnSample;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SampleSignal(), &action, nullptr);
  std::thread(&Run).detach();
}

void ScriptWatchdog::SetReportAfter(double seconds) {
  std::lock_guard<std::mutex> guard(W().lock);
  W().reportAfter = seconds;
  W().changed.notify_all();
}

double ScriptWatchdog::ReportAfter() {
  std::lock_guard<std::mutex> guard(W().lock);
  return W().reportAfter;
}

bool ScriptWatchdog::InCall() { return detail::g_callMarker.serial.load(std::memory_order_acquire) % 2 == 1; }

std::string ScriptWatchdog::RunningCall() {
  std::lock_guard<std::mutex> guard(W().lock);
  if (!InCall()) return {};
  MonoMethod* m = detail::g_callMarker.method.load();
  return m ? MethodName(m) : std::string();
}

namespace detail {

// The mutex is not recursive, so the holder must not call SetReportAfter, ReportAfter or
// RunningCall before unlocking, and must unlock on the same thread.
void LockWatchdogReads() { W().lock.lock(); }
void UnlockWatchdogReads() { W().lock.unlock(); }

}  // namespace detail

}  // namespace engine
