// The engine's log: five kinds of message, each with a stack trace where one exists,
// and a message event that every sink subscribes to.
// Thread rules: any thread may log. A message is delivered to the listeners on the thread
// that raised it; one lock serialises delivery, so listeners see whole messages one at a time.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Kinds of log message, in the order the engine numbers them.
enum class LogType : int32_t { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

class Debug {
 public:
  // (message, stack trace, kind); called on the raising thread under the log's lock.
  using Listener = std::function<void(const std::string&, const std::string&, LogType)>;

  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  static void LogAssertion(std::string_view message);
  // An exception: its text is the message, and its stack trace what the thrower recorded
  // (see TracedError) or, failing that, the stack where it was caught.
  static void LogException(const std::exception& error);
  static void LogException(std::exception_ptr error);
  // A caught failure's text ("unknown failure" for one that is not a std::exception).
  static std::string FailureText(std::exception_ptr error);
  // Writes a message with a stack trace given by the caller (for example a managed one).
  static void Write(LogType type, std::string_view message, std::string_view stackTrace);

  // Adds a listener of the message event; returns an id for RemoveListener.
  static int AddListener(Listener listener);
  static void RemoveListener(int id);

  // The console sink prints every message to standard error; on by default.
  static void SetConsoleOutput(bool on);
  static bool ConsoleOutput();

  // The stack of the calling thread as text, one frame a line, skipping `skip` frames.
  static std::string CaptureStackTrace(int skip = 1);
};

// An exception that records the stack where it was thrown, so the log can show it.
class TracedError : public std::exception {
 public:
  explicit TracedError(std::string message);
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& StackTrace() const { return stackTrace_; }

 private:
  std::string message_;
  std::string stackTrace_;
};

}  // namespace engine
