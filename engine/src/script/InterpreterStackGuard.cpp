// The interpreter (platform code 2) cannot turn a stack overflow of the game layer into a
// managed exception as the JIT does: the runtime's own handler reports "Stack overflow in
// unmanaged" and aborts without a word in the host's log. This handler, installed after the
// runtime's, sees a fault in the guard region of the main thread's stack first and ends the
// process with kStackOverflowExitCode after one error line in the log. Every other fault goes
// on to the runtime's handler.
//
// The faulting thread may hold any lock (the allocator's among them: the interpreter's
// compiler overflows inside it too), so the handler itself allocates nothing: a thread of the
// guard's own, waiting from the start, writes the line through the log, and the handler waits
// for it a bounded time, writing a plain line to standard error itself if it does not come.
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "engine/script/ScriptRuntime.h"

namespace engine::detail {

namespace {

struct sigaction g_previous {};
pthread_t g_mainThread{};
uintptr_t g_stackLow = 0;  // lowest address of the main thread's stack
// Faults this close below or above the low end count as the stack running out.
constexpr uintptr_t kGuardReach = 256 * 1024;
sem_t g_overflowed;
std::atomic<bool> g_written{false};

bool IsMainStackOverflow(const siginfo_t* info) {
  if (!info || pthread_equal(pthread_self(), g_mainThread) == 0) return false;
  const uintptr_t fault = reinterpret_cast<uintptr_t>(info->si_addr);
  return fault + kGuardReach >= g_stackLow && fault < g_stackLow + kGuardReach;
}

void Chain(int number, siginfo_t* info, void* context) {
  if (g_previous.sa_flags & SA_SIGINFO) {
    if (g_previous.sa_sigaction) g_previous.sa_sigaction(number, info, context);
    return;
  }
  if (g_previous.sa_handler == SIG_DFL || g_previous.sa_handler == SIG_IGN) {
    signal(number, SIG_DFL);
    raise(number);
    return;
  }
  g_previous.sa_handler(number);
}

void OnFault(int number, siginfo_t* info, void* context) {
  if (!IsMainStackOverflow(info)) {
    Chain(number, info, context);
    return;
  }
  sem_post(&g_overflowed);
  for (int waited = 0; waited < 200 && !g_written.load(); ++waited) {
    const timespec pause{0, 5'000'000};
    nanosleep(&pause, nullptr);
  }
  if (!g_written.load()) {
    static const char kPlain[] = "[Error] the game layer overflowed the stack; the interpreter cannot recover from it, so the host ends\n";
    if (::write(2, kPlain, sizeof kPlain - 1) < 0) {
      // Nothing more can be said.
    }
  }
  ::_exit(kStackOverflowExitCode);
}

void LastWords() {
  while (sem_wait(&g_overflowed) != 0) {}
  Debug::Write(LogType::Error,
               "the game layer overflowed the stack; the interpreter cannot recover from it, so the host ends (exit code " +
                   std::to_string(kStackOverflowExitCode) + ")",
               {});
  std::fflush(nullptr);
  g_written.store(true);
}

}  // namespace

void InstallInterpreterStackGuard() {
  g_mainThread = pthread_self();
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
  void* low = nullptr;
  size_t size = 0;
  pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  g_stackLow = reinterpret_cast<uintptr_t>(low);
  sem_init(&g_overflowed, 0, 0);
  std::thread(&LastWords).detach();
  // The handler needs a stack of its own when the thread's is used up; the runtime usually
  // set one up already.
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    static char alternate[64 * 1024];
    stack_t own{};
    own.ss_sp = alternate;
    own.ss_size = sizeof alternate;
    sigaltstack(&own, nullptr);
  }
  struct sigaction action {};
  action.sa_sigaction = &OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &g_previous);
}

}  // namespace engine::detail
