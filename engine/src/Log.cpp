#include "engine/Log.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "FrameSymbols.h"

namespace engine {

namespace {

struct LogHub {
  std::recursive_mutex lock;  // a listener that logs again does not deadlock itself
  std::vector<std::pair<int, Debug::Listener>> listeners;
  int nextId = 1;
  std::atomic<bool> console{true};
};

LogHub& Hub() {
  static LogHub* hub = new LogHub();  // never destroyed: workers may log during exit
  return *hub;
}

thread_local int t_depth = 0;

bool Listened() {
  LogHub& hub = Hub();
  std::lock_guard<std::recursive_mutex> guard(hub.lock);
  return !hub.listeners.empty();
}

std::string Demangle(const char* symbol) {
  // backtrace_symbols gives "module(mangled+0x12) [0xaddr]".
  std::string text(symbol);
  const size_t open = text.find('(');
  const size_t plus = text.find('+', open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
  const std::string mangled = text.substr(open + 1, plus - open - 1);
  int status = 0;
  char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  if (status != 0 || !name) return text;
  std::string out = std::string(name) + " (" + text.substr(0, open) + ")";
  std::free(name);
  return out;
}

}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

// The names of frames found, demangled, are kept, since the errors of one run are mostly logged
// from the same few places. Kept for code addresses only, which stay valid (libraries once
// loaded stay loaded); bounded all the same.
namespace {

class FrameNames {
 public:
  // One line per frame of `frames`, in order.
  std::vector<std::string> Lines(void* const* frames, int n) {
    std::vector<std::string> lines(static_cast<size_t>(n));
    std::vector<void*> unknown;
    std::lock_guard<std::mutex> guard(lock_);
    for (int i = 0; i < n; ++i) {
      if (auto found = names_.find(frames[i]); found != names_.end()) {
        lines[i] = found->second;
      } else {
        unknown.push_back(frames[i]);
      }
    }
    if (unknown.empty()) return lines;
    const std::vector<std::string> symbols = detail::SymbolLines(unknown.data(), unknown.size());
    if (names_.size() + unknown.size() > kMaxNames) names_.clear();
    for (size_t i = 0; i < unknown.size(); ++i) names_.emplace(unknown[i], Demangle(symbols[i].c_str()));
    for (int i = 0; i < n; ++i)
      if (lines[i].empty()) lines[i] = names_.at(frames[i]);
    return lines;
  }

 private:
  static constexpr size_t kMaxNames = 4096;
  std::mutex lock_;
  std::unordered_map<void*, std::string> names_;
};

}  // namespace

std::string Debug::CaptureStackTrace(int skip) {
  void* frames[48];
  int n = backtrace(frames, 48);
  // Frames are counted from this function's own. A sanitizer's wrapper of backtrace puts a
  // frame of its own in front; the caller's return address tells where this one is.
  const void* caller = __builtin_return_address(0);
  for (int i = 1; i < std::min(n, 4); ++i) {
    if (frames[i] == caller) {
      std::copy(frames + i - 1, frames + n, frames);
      n -= i - 1;
      break;
    }
  }
  skip = std::max(skip, 0);
  if (skip >= n) return {};
  static FrameNames* names = new FrameNames();  // never destroyed: workers may log during exit
  std::string out;
  for (const std::string& line : names->Lines(frames + skip, n - skip)) {
    out += line;
    out += '\n';
  }
  return out;
}

void Debug::Write(LogType type, std::string_view message, std::string_view stackTrace) {
  LogHub& hub = Hub();
  const std::string text(message);
  const std::string trace(stackTrace);
  std::lock_guard<std::recursive_mutex> guard(hub.lock);
  if (t_depth > 2) return;  // a listener logging about its own logging: stop the echo
  ++t_depth;
  if (hub.console.load(std::memory_order_relaxed)) {
    std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), text.c_str());
  }
  for (auto& [id, listener] : hub.listeners) {
    try {
      listener(text, trace, type);
    } catch (...) {
      // A failing sink must not take the others, or the logging thread, down.
    }
  }
  --t_depth;
}

void Debug::Log(std::string_view message) { Write(LogType::Log, message, {}); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message, {}); }
// Only the listeners see a message's stack trace, so none is taken while nobody listens: the
// first trace of a process costs milliseconds (the unwinder's and the symbol tables' first
// reads), and a start without the log switch logs its first errors before any listener exists.
// A listener added while a message is on its way may get that one without a trace. Skips its
// own frame and its caller's, as a caller's CaptureStackTrace(2) would.
[[gnu::noinline]] static std::string ListenedTrace() {
  std::string trace = Listened() ? Debug::CaptureStackTrace(3) : std::string();
  asm volatile("");  // not a tail call: its frame is the one skipped
  return trace;
}

void Debug::LogError(std::string_view message) { Write(LogType::Error, message, ListenedTrace()); }
void Debug::LogAssertion(std::string_view message) { Write(LogType::Assert, message, ListenedTrace()); }

void Debug::LogException(const std::exception& error) {
  if (auto* traced = dynamic_cast<const TracedError*>(&error)) {
    Write(LogType::Exception, traced->what(), traced->StackTrace());
  } else {
    Write(LogType::Exception, error.what(), ListenedTrace());
  }
}

void Debug::LogException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    LogException(e);
  } catch (...) {
    Write(LogType::Exception, "unknown failure", ListenedTrace());
  }
}

std::string Debug::FailureText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

int Debug::AddListener(Listener listener) {
  LogHub& hub = Hub();
  std::lock_guard<std::recursive_mutex> guard(hub.lock);
  const int id = hub.nextId++;
  hub.listeners.emplace_back(id, std::move(listener));
  return id;
}

void Debug::RemoveListener(int id) {
  LogHub& hub = Hub();
  std::lock_guard<std::recursive_mutex> guard(hub.lock);
  std::erase_if(hub.listeners, [id](const auto& entry) { return entry.first == id; });
}

void Debug::SetConsoleOutput(bool on) { Hub().console.store(on); }
bool Debug::ConsoleOutput() { return Hub().console.load(); }

TracedError::TracedError(std::string message) : message_(std::move(message)), stackTrace_(Debug::CaptureStackTrace(2)) {}

}  // namespace engine
