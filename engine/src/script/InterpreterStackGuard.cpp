// The interpreter (platform code 2) cannot turn a stack overflow of the game layer into a
// managed exception as the JIT does: the runtime's own handler reports "Stack overflow in
// unmanaged" and aborts without a word in the host's log. This handler, installed after the
// runtime's, sees a fault in the guard region of the main thread's stack first: it writes one
// error line naming the managed call that ran (the log's sinks flushed) and ends the process
// with kStackOverflowExitCode. Every other fault goes on to the runtime's handler.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>

#include "engine/Log.h"
#include "engine/script/ScriptRuntime.h"
#include "engine/script/ScriptWatchdog.h"

namespace engine::detail {

extern pthread_t g_mainStackThread;

namespace {

struct sigaction g_previous {};
uintptr_t g_stackLow = 0;   // lowest address of the main thread's stack
// Faults this close below or above the low end count as the stack running out.
constexpr uintptr_t kGuardReach = 256 * 1024;

bool IsMainStackOverflow(const siginfo_t* info) {
  if (!info || pthread_equal(pthread_self(), g_mainStackThread) == 0) return false;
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
  static const char kPlain[] = "[Error] the game layer overflowed the stack (see the next line)\n";
  if (::write(2, kPlain, sizeof kPlain - 1) < 0) {
  }
  MonoMethod* call = g_callMarker.method.load();
  std::string where;
  if (g_callMarker.serial.load() % 2 == 1 && call) {
    if (char* full = mono_method_full_name(call, true)) {
      where = std::string(" in the managed call ") + full;
      mono_free(full);
    }
  }
  Debug::Write(LogType::Error,
               "the game layer overflowed the stack" + where + "; the interpreter cannot recover from it, so the host ends (exit code " +
                   std::to_string(kStackOverflowExitCode) + ")",
               {});
  std::fflush(nullptr);
  ::_exit(kStackOverflowExitCode);
}

}  // namespace

pthread_t g_mainStackThread{};

void InstallInterpreterStackGuard() {
  g_mainStackThread = pthread_self();
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
  void* low = nullptr;
  size_t size = 0;
  pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  g_stackLow = reinterpret_cast<uintptr_t>(low);
  // The handler needs a stack of its own when the thread's is used up; the runtime usually
  // set one up already.
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    static char alternate[256 * 1024];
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
