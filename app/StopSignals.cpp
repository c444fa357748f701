/*
 * Turns SIGINT and SIGTERM into a stop request with a time limit. The handler records the signal,
 * sets the flag that the main loop polls and posts a semaphore; a detached thread sleeps on that
 * semaphore, then gives the process the grace time before ending it. A clean exit within that time
 * ends the thread along with the process.
 */
#include "StopSignals.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "engine/script/ScriptWatchdog.h"

namespace Tavrel {

namespace {

std::atomic<bool> g_requested{false};
std::atomic<int> g_signal{0};
sem_t g_signals;

// Async-signal-safe: an atomic store and a semaphore post.
void OnSignal(int number) {
  int none = 0;
  // Swaps only while the value is still 0, so the first signal's number stays: SIGTERM then SIGINT
  // keeps 15, and the exit code is 143.
  g_signal.compare_exchange_strong(none, number);
  g_requested.store(true);
  sem_post(&g_signals);
}

void WaitFor(sem_t* s) {
  while (sem_wait(s) != 0 && errno == EINTR) {}
}

// False when the time passed first.
bool WaitFor(sem_t* s, double seconds) {
  timespec until{};
  clock_gettime(CLOCK_REALTIME, &until);
  // Carries whole seconds over, as tv_nsec must stay below 1e9: 900,000,000 ns plus 2.0 s gives 2
  // s and 900,000,000 ns.
  const long long nanos = until.tv_nsec + static_cast<long long>(seconds * 1e9);
  until.tv_sec += static_cast<time_t>(nanos / 1'000'000'000);
  until.tv_nsec = static_cast<long>(nanos % 1'000'000'000);
  // The deadline is absolute, so a retry after EINTR does not lengthen the wait.
  while (sem_timedwait(s, &until) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

std::string SignalName(int number) { return number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : "signal " + std::to_string(number); }

[[noreturn]] void EndNow(int number, const std::string& why) {
  const std::string call = engine::ScriptWatchdog::RunningCall();
  engine::Debug::LogError("tavrel-host ends " + why + " of " + SignalName(number) +
                          (call.empty() ? std::string() : "; the managed call " + call + " has not returned"));
  // _exit skips stdio's own flush, so buffered output would be lost without this.
  std::fflush(nullptr);
  ::_exit(128 + number);
}

void Stopper(double graceSeconds) {
  WaitFor(&g_signals);
  const int number = g_signal.load();
  engine::Debug::Log(SignalName(number) + " received: the host stops");
  // The main loop ends after its frame; a call into the layer that never returns is not
  // ended from outside (the runtime cannot do it safely), the process is.
  char grace[32];
  std::snprintf(grace, sizeof grace, "%.1f", graceSeconds);
  if (WaitFor(&g_signals, graceSeconds)) EndNow(number, "at once on a second signal after the first");
  EndNow(number, std::string("without a clean stop: it did not stop within ") + grace + " s");
}

}  // namespace

void StopSignals::Install(double graceSeconds) {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Must come before the handlers are installed, since they post to it.
  sem_init(&g_signals, 0, 0);
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::thread(&Stopper, graceSeconds).detach();
}

bool StopSignals::Requested() { return g_requested.load(); }

}  // namespace Tavrel
